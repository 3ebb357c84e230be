#pragma once

// What the search of every solve knows of the two indexes. It reads each index twice and keeps
// no title in between:
//
// - The first reading takes, for each line, the distinct solve the line points at and a 32-bit
//   hash of its title (8 bytes a line), and gathers the distinct solves of both indexes. The hash
//   is keyed (title_hash.h), so no index can hold many titles that share one.
// - Once the solves have been scanned, the second reading lists the titles whose solve is wanted,
//   each at its first line in its collection (the line a load finds). A title is known to have
//   an earlier line by its hash; where two lines share a hash, their titles are compared whole,
//   so a hash collision never hides a title.
//
// Both indexes are read at the same time, one on each of two threads, and each stays open between
// its two readings, so both read the same file.

#include "collections.h"
#include "database_files.h"
#include "solve_keys.h"
#include "title_hash.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::database
{

// A data file an index line names.
struct NamedDataFile {
    std::string named;    // as the index gives it
    std::string inFolder; // the file of the database folder it is; empty when none stands for it
};

// A title at its first line in its collection.
struct ListedTitle {
    CollectionId collection;
    std::string title;
    std::size_t solve; // in SolveCatalogue::Solves()
};

class CollectionLines;

class SolveCatalogue final
{
public:
    enum class Outcome {
        Read,    // every index wanted was read to its end
        Stopped, // `stop` was set
        Failed,  // an index could not be read to its end
    };

    // The titles are hashed under `key`, a new random one unless given.
    explicit SolveCatalogue(const DatabaseFolder& folder,
                            const TitleHashKey& key = TitleHashKey::Random());
    ~SolveCatalogue();
    SolveCatalogue(const SolveCatalogue&) = delete;
    SolveCatalogue& operator=(const SolveCatalogue&) = delete;

    // The first reading, of one collection's index or both.
    Outcome Read(std::optional<CollectionId> only, const std::atomic<bool>& stop);
    const std::vector<DistinctSolve>& Solves() const { return solves_; }
    const std::vector<NamedDataFile>& Files() const { return files_; }

    // The second reading: the titles whose solve `wanted` marks (by its place in Solves()), each
    // at its first line in its collection, handed to `take` one at a time as they are read, in
    // index order, collection 1 then 2: no more than one title is held at once.
    Outcome ListTitles(std::span<const std::uint8_t> wanted,
                       const std::function<void(ListedTitle&)>& take,
                       const std::atomic<bool>& stop);

private:
    // The data files and the distinct solves of both collections, each once.
    void Merge();

    const DatabaseFolder& folder_;
    const TitleHashKey key_;
    std::vector<std::unique_ptr<CollectionLines>> collections_;
    std::vector<NamedDataFile> files_;
    std::vector<DistinctSolve> solves_;
    bool together_ = false; // both indexes are read at the same time
};

} // namespace orvane::database

#pragma once

#include "collections.h"
#include "database_files.h"
#include "solve_search.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::database
{

// One distinct solve: where its blocks are, and what the scan found in it.
struct DistinctSolve {
    std::string dataFile; // the name in the database folder; empty when no file stands for it
    std::string named;    // the name the index line gives, for the failure text
    std::int64_t offset = 0;
    std::int64_t blockCount = 0;
    TitleMatches found; // collection and title left empty
};

// A title listed in one collection, as its first line gives it, and the solve that line points at.
struct ListedTitle {
    CollectionId collection;
    std::size_t titleStart; // in the catalogue's title bytes
    std::size_t titleLength;
    std::size_t solve;
};

// The titles of both indexes, each at its first line in its collection, in index order, and the
// distinct solves they point at. Every title is kept once, in one run of bytes, and a title seen
// before in the same collection is found through an open-addressing hash table of the titles'
// places, so that a catalogue of a million titles costs no allocation per line.
class SolveCatalogue final
{
public:
    explicit SolveCatalogue(const DatabaseFolder& folder) : folder_(folder) {}

    // False when an index cannot be read to its end.
    bool Read(std::optional<CollectionId> only);
    std::string_view TitleOf(const ListedTitle& listed) const
    {
        return std::string_view(titleBytes_).substr(listed.titleStart, listed.titleLength);
    }

    std::vector<ListedTitle> titles;
    std::vector<DistinctSolve> solves;

private:
    // True, with the title kept, when the collection has not listed it before.
    bool FirstLineOf(std::string_view title);
    void Grow();
    std::size_t SolveOf(std::string_view line);

    struct SolveKey {
        std::size_t file;
        std::int64_t offset;
        std::int64_t blockCount;
        bool operator==(const SolveKey&) const = default;
    };
    struct SolveKeyHash {
        std::size_t operator()(const SolveKey& key) const
        {
            return (key.file * 0x9E3779B97F4A7C15u) ^
                   static_cast<std::size_t>(key.offset * 131 + key.blockCount);
        }
    };

    const DatabaseFolder& folder_;
    std::string titleBytes_;
    std::vector<std::uint32_t> slots_; // 1 + the place in `titles`; 0 for an empty slot
    std::size_t collectionStart_ = 0;  // the current collection's first place in `titles`
    std::map<std::string, std::size_t, std::less<>> fileNumbers_; // by the index's name
    std::vector<std::string> files_;                              // found in the folder, or ""
    std::unordered_map<SolveKey, std::size_t, SolveKeyHash> keys_;
};

} // namespace orvane::database

#pragma once

#include "collections.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane::database
{

// What the collection loader fills: the two title catalogues and the two start-up progress bars.
class CatalogueSink
{
public:
    virtual ~CatalogueSink() = default;
    // Before the titles of a collection arrive: its index holds `indexBytes` bytes, so its titles
    // hold no more than that. A catalogue can take its room once rather than grow into it.
    virtual void ExpectIndexBytes(CollectionId collection, std::uint64_t indexBytes)
    {
        static_cast<void>(collection);
        static_cast<void>(indexBytes);
    }
    virtual void AddTitle(CollectionId collection, std::string_view title) = 0;
    // From 0 to 100.
    virtual void SetProgress(CollectionId collection, float value) = 0;
    // The collection's index could not be read to its end: `why` names the file and gives the
    // system's reason, for a log.
    virtual void ReadFailed(CollectionId /*collection*/, std::string_view /*why*/) {}
    // Whether the titles of the two collections may arrive at the same time: AddTitle for the
    // second collection then runs on a thread of the loader's own while the calling thread reads
    // the first, so each collection's titles must be kept apart from the other's and from what
    // the calling thread touches. Every other call comes on the calling thread.
    virtual bool TakesCollectionsAtOnce() const { return false; }
};

// Reads both index files in one interleaved pass with one shared line counter: line k of each
// file adds its title to that collection's catalogue and sets its bar to (k - 1) / scale * 100,
// held at 100. For a sink that takes both collections at once, the files are read at the same
// time, one on each of two threads, and each bar is set as its own file's lines are read, to the
// same values (from the calling thread: the second file's bar every so many lines of the first,
// then every millisecond until the second is read, and at its end). An index that cannot be opened
// (gone, or not a regular file) or cannot be read to its end (the disk reports a failure) ends the
// load: the result names its collection (the first, when both fail), and the catalogues hold only
// part of the titles. Nothing when both were read whole. An exception the sink throws on either
// thread ends the load and is thrown here. `root` holds db/.
std::optional<CollectionId> LoadCollections(CatalogueSink& sink,
                                            const std::filesystem::path& root = {});

} // namespace orvane::database

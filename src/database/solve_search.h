#pragma once

// Searching the text of every solve of both collections, without an index: each search reads
// both index files, groups their lines by the solve they point at, and reads, descrambles and
// scans every distinct solve once, on as many threads as the machine has processors. It then
// reads the index files again for the titles whose solve holds the text, each at its first line
// in its collection (the one a load finds), and reports the solve for each title that shares it
// (solve_catalogue.h). The scan only finds which solves hold the text (and counts their matches
// when no line is asked for); the matched lines of a solve are taken when its titles are reported,
// from the solve read once more, so they are never all held at once. The text scanned is the text
// the viewer shows after a load that succeeds: the blocks descrambled and the last block trimmed
// of blanks at both ends, never the fill. Nothing is written.

#include "collections.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::database
{

struct SolveSearchQuery {
    std::string text; // an empty text finds nothing
    bool matchCase = false;
    // Which lines of a solve are reported with its matches.
    enum class Lines { None, First, All } lines = Lines::All;
    // One collection alone; both when not given.
    std::optional<CollectionId> only;
};

// A line of a solve that holds a match.
struct MatchedLine {
    std::size_t number = 0; // from 1; a line ends at LF
    std::string text;       // without its LF, and without a CR right before it
};

// What one title's solve holds.
struct TitleMatches {
    CollectionId collection = CollectionId::AtoK;
    std::string title;
    std::size_t matchCount = 0;     // overlapping matches counted
    std::size_t firstMatch = 0;     // position of the first match in the text, from 0
    std::vector<MatchedLine> lines; // as the query asks, in text order
    bool readWhole = true;          // false: only what could be read was searched
    std::string failure;            // why not, for a log
};

// What the search drives in its caller.
class SolveSearchSink
{
public:
    virtual ~SolveSearchSink() = default;
    // `done` of `total` distinct solves have been scanned. Called on the thread that runs the
    // search, never on two at once.
    virtual void Progress(std::size_t done, std::size_t total) = 0;
    // A title whose solve holds a match, or could not be read whole; titles come in index order,
    // collection 1 then 2. Called once the whole search has run.
    virtual void Found(const TitleMatches& matches) = 0;
};

enum class SolveSearchOutcome {
    Done,    // every solve was searched
    Stopped, // `stop` was set: nothing was reported
    NoIndex, // an index file could not be read to its end; nothing was reported
};

// Searches every solve of the database in `root` (the folder that holds db/) for the query's
// text. `stop` is looked at between solves and every few thousand index lines; once set, the
// search ends without reporting.
SolveSearchOutcome SearchSolves(const SolveSearchQuery& query, SolveSearchSink& sink,
                                const std::atomic<bool>& stop,
                                const std::filesystem::path& root = {});

} // namespace orvane::database

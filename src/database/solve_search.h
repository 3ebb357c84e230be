#pragma once

// Searching the text of every solve of both collections, without an index: each search reads
// both index files, groups their lines by the solve they point at, and reads, descrambles and
// scans every distinct solve once, on as many threads as the machine has processors. It then
// reads the index files again for the titles whose solve holds the text, each at its first line
// in its collection (the one a load finds), and reports the solve for each title that shares it
// (solve_catalogue.h). The scan only finds which solves hold the text (and counts their matches
// when no line is asked for); the matched lines of a solve are taken when its titles are reported,
// from the solve read once more and kept for its later titles up to a bound, so they are never all
// held at once; the titles are reported as the indexes are read again, one at a time. The text
// scanned is the text the viewer shows after a load that succeeds: the blocks descrambled and the
// last block trimmed of blanks at both ends, never the fill. Nothing is written.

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
    // When given, a line is reported from its first byte that is neither a space nor a tab, cut
    // to at most this many bytes: what a row of a list shows of it. Else each line is whole.
    std::optional<std::size_t> lineCut;
    // One collection alone; both when not given.
    std::optional<CollectionId> only;
};

// A line of a solve that holds a match.
struct MatchedLine {
    std::size_t number = 0; // from 1; a line ends at LF
    std::string text;       // without its LF, and without a CR right before it; see lineCut
};

// What one title's solve holds.
struct TitleMatches {
    CollectionId collection = CollectionId::AtoK;
    std::string title;
    // The distinct solve the title's line points at, the same for titles that share one: from 0,
    // one search's numbering.
    std::size_t solve = 0;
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
    // collection 1 then 2. Called once every solve has been scanned, on the thread that runs the
    // search; a sink that runs out of memory here may throw std::bad_alloc.
    virtual void Found(const TitleMatches& matches) = 0;
};

enum class SolveSearchOutcome {
    Done,        // every solve was searched, every title found reported
    Stopped,     // `stop` was set: what was reported is not the whole
    NoIndex,     // an index file could not be read to its end: what was reported is not the whole
    OutOfMemory, // the system gave less memory than the search, or the sink, needed: likewise
};

// Searches every solve of the database in `root` (the folder that holds db/) for the query's
// text. `stop` is looked at between solves, every few thousand index lines and after each title
// reported; once set, the search ends, reporting nothing more. No title is reported when `stop`
// was set before the scan of the solves ended.
SolveSearchOutcome SearchSolves(const SolveSearchQuery& query, SolveSearchSink& sink,
                                const std::atomic<bool>& stop,
                                const std::filesystem::path& root = {});

} // namespace orvane::database

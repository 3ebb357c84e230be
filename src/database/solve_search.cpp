#include "solve_search.h"

#include "database_files.h"
#include "descrambler.h"
#include "parallel_jobs.h"
#include "solve_catalogue.h"
#include "solve_loader.h"
#include "text_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <system_error>

namespace orvane::database
{
namespace
{

// Reads a solve's blocks and descrambles them into `text` as the loader does: the last block
// trimmed of blanks at both ends. Blocks the data file does not hold are not searched: the text
// then ends with the last byte read. False, with the reason in `failure`, when it was not read
// whole.
bool ReadSolveText(const DistinctSolve& solve, const NamedDataFile& file, int data,
                   std::string& text, std::string& failure)
{
    text.clear();
    if (solve.blockCount <= 0) {
        return true;
    }
    if (data < 0) {
        failure = file.named + ": " +
                  (file.inFolder.empty() ? "not a data file of the database" : "cannot be read");
        return false;
    }
    const auto size = static_cast<std::size_t>(solve.blockCount) * kBlockSize;
    text.resize(size);
    const auto read = ReadAt(data, text.data(), size, solve.offset);
    const std::size_t got = read.value_or(0);
    // The bytes not read become the key, so the whole last block descrambles; they are cut off
    // again below.
    std::memset(text.data() + got, ScrambleKey, size - got);
    for (std::size_t at = 0; at < size; at += kBlockSize) {
        DescrambleBlock(Block(text.data() + at, kBlockSize));
    }
    if (got < size) {
        failure =
            file.named + ": " + (read ? "blocks past the end of the file" : SystemReason(errno));
        text.resize(got);
        return false;
    }
    const std::string_view last = TrimBlanks(std::string_view(text).substr(size - kBlockSize));
    std::memmove(text.data() + size - kBlockSize, last.data(), last.size());
    text.resize(size - kBlockSize + last.size());
    return true;
}

// A line as the query keeps it: whole, or from its first byte that is not a blank, cut.
std::string KeptLine(std::string_view line, std::optional<std::size_t> cut)
{
    if (cut) {
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        line = line.substr(0, *cut);
    }
    return std::string(line);
}

// Counts the matches from the first one at `first` on and keeps the lines that hold them, as
// the query asks. A line ends at LF; a CR right before the LF is not part of it. A match belongs
// to the line it starts in.
void ScanMatches(std::string_view text, const TextPattern& pattern, std::size_t first,
                 SolveSearchQuery::Lines lines, std::optional<std::size_t> lineCut,
                 TitleMatches& found)
{
    found.firstMatch = first;
    std::size_t lineStart = 0;
    std::size_t lineEnd = std::string_view::npos; // the LF of the last line kept, if any
    std::size_t number = 1;
    bool kept = false;
    for (std::size_t at = first; at != std::string_view::npos; at = pattern.Find(text, at + 1)) {
        ++found.matchCount;
        const bool wanted = lines == SolveSearchQuery::Lines::All ||
                            (lines == SolveSearchQuery::Lines::First && !kept);
        if (!wanted || (kept && (lineEnd == std::string_view::npos || at <= lineEnd))) {
            continue;
        }
        for (;;) {
            lineEnd = text.find('\n', lineStart);
            if (lineEnd == std::string_view::npos || lineEnd >= at) {
                break;
            }
            lineStart = lineEnd + 1;
            ++number;
        }
        std::string_view line =
            text.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                     : lineEnd - lineStart);
        if (lineEnd != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        found.lines.push_back({number, KeptLine(line, lineCut)});
        kept = true;
    }
}

constexpr std::uint64_t kTextBytesWorthMoreThreads = std::uint64_t{16} << 20;
// The most bytes of matched lines kept for the titles of their solves still to come.
constexpr std::size_t kLineBytesKept = std::size_t{32} << 20;

// What the scan found in one distinct solve that holds a match or was not read whole, with no
// line kept: the lines are taken when its titles are reported, so that a common word never holds
// every matched line of the database at once.
struct ScannedSolve {
    std::size_t solve;  // in the catalogue's solves
    TitleMatches found; // collection, title and lines filled in as its titles are reported
};

// The data files of the catalogue, each opened once; a handle is read by every thread at once,
// each read saying where it starts.
class DataFiles final
{
public:
    DataFiles(const SolveCatalogue& catalogue, const DatabaseFolder& folder)
        : files_(catalogue.Files())
    {
        for (const NamedDataFile& file : files_) {
            handles_.push_back(file.inFolder.empty() ? FileHandle()
                                                     : folder.OpenForReading(file.inFolder));
        }
    }

    // Reads a solve's text as ReadSolveText does.
    bool Read(const DistinctSolve& solve, std::string& text, std::string& failure) const
    {
        const int data = solve.blockCount > 0 ? handles_[solve.file].get() : -1;
        return ReadSolveText(solve, files_[solve.file], data, text, failure);
    }

private:
    const std::vector<NamedDataFile>& files_;
    std::vector<FileHandle> handles_;
};

// Reads, descrambles and scans every distinct solve once, on as many threads as the machine has
// processors: each takes the next solve not yet taken. Progress is reported from the calling
// thread alone. The solves that hold a match or were not read whole come back in the catalogue's
// order, their matches counted when `counts` is set; else a solve's first match alone is found
// (its count is then 1), and its matches are counted when its lines are taken.
std::vector<ScannedSolve> ScanSolves(const SolveCatalogue& catalogue, const DataFiles& data,
                                     const TextPattern& pattern, bool counts, SolveSearchSink& sink,
                                     const std::atomic<bool>& stop)
{
    const std::vector<DistinctSolve>& solves = catalogue.Solves();
    const std::size_t total = solves.size();
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::uint64_t blocks = 0;
    for (const DistinctSolve& solve : solves) {
        blocks += static_cast<std::uint64_t>(std::max<std::int64_t>(solve.blockCount, 0));
    }
    // A few megabytes of text are scanned on the calling thread alone: in the time further
    // threads take to start and get their memory, it has scanned them.
    const unsigned workers =
        blocks * kBlockSize < kTextBytesWorthMoreThreads
            ? 1
            : static_cast<unsigned>(std::clamp<std::size_t>(total, 1, WorkerCount()));
    std::vector<std::vector<ScannedSolve>> found(workers);
    std::size_t reported = 0; // by the calling thread
    const auto scan = [&](std::vector<ScannedSolve>& into, bool reports) {
        std::string text;
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) {
                return;
            }
            const std::size_t at = next.fetch_add(1, std::memory_order_relaxed);
            if (at >= total) {
                break;
            }
            ScannedSolve scanned{at, {}};
            scanned.found.readWhole = data.Read(solves[at], text, scanned.found.failure);
            if (const std::size_t first = pattern.Find(text); first != std::string_view::npos) {
                if (counts) {
                    ScanMatches(text, pattern, first, SolveSearchQuery::Lines::None, std::nullopt,
                                scanned.found);
                } else {
                    // Counted with its lines when its titles are reported.
                    scanned.found.firstMatch = first;
                    scanned.found.matchCount = 1;
                }
            }
            if (scanned.found.matchCount > 0 || !scanned.found.readWhole) {
                into.push_back(std::move(scanned));
            }
            const std::size_t finished = done.fetch_add(1, std::memory_order_relaxed) + 1;
            if (reports) {
                sink.Progress(finished, total);
                reported = finished;
            }
        }
    };
    std::vector<std::function<void()>> jobs;
    for (unsigned worker = 0; worker < workers; ++worker) {
        jobs.emplace_back([&, worker] { scan(found[worker], worker == 0); });
    }
    RunTogether(jobs);
    if (reported < total && !stop.load(std::memory_order_relaxed)) {
        sink.Progress(total, total); // what the other threads scanned last
    }
    std::vector<ScannedSolve> all;
    for (std::vector<ScannedSolve>& some : found) {
        std::move(some.begin(), some.end(), std::back_inserter(all));
    }
    std::sort(all.begin(), all.end(),
              [](const ScannedSolve& a, const ScannedSolve& b) { return a.solve < b.solve; });
    return all;
}

// How a search ends when a reading of the indexes did not read them whole; nothing when it did.
std::optional<SolveSearchOutcome> EndOf(SolveCatalogue::Outcome outcome)
{
    switch (outcome) {
    case SolveCatalogue::Outcome::Read:
        return std::nullopt;
    case SolveCatalogue::Outcome::Stopped:
        return SolveSearchOutcome::Stopped;
    case SolveCatalogue::Outcome::Failed:
        return SolveSearchOutcome::NoIndex;
    }
    return SolveSearchOutcome::NoIndex;
}

} // namespace

namespace
{

SolveSearchOutcome Search(const SolveSearchQuery& query, const TextPattern& pattern,
                          SolveSearchSink& sink, const std::atomic<bool>& stop,
                          const std::filesystem::path& root)
{
    const DatabaseFolder folder(root);
    SolveCatalogue catalogue(folder);
    if (const auto ended = EndOf(catalogue.Read(query.only, stop))) {
        return *ended;
    }
    const DataFiles data(catalogue, folder);
    std::vector<ScannedSolve> scanned = ScanSolves(
        catalogue, data, pattern, query.lines == SolveSearchQuery::Lines::None, sink, stop);
    if (stop.load(std::memory_order_relaxed)) {
        return SolveSearchOutcome::Stopped;
    }
    std::vector<std::uint8_t> wanted(catalogue.Solves().size(), 0);
    for (const ScannedSolve& solve : scanned) {
        wanted[solve.solve] = 1;
    }
    // A solve's lines are taken when its first title is reported, from the solve read again (from
    // the system's cache, as a rule), and kept for its later titles while the lines kept stay
    // under a bound; past it, all are let go and a solve whose title comes later is read anew.
    const auto placeOf = [&scanned](std::size_t solve) {
        return static_cast<std::size_t>(
            std::lower_bound(scanned.begin(), scanned.end(), solve,
                             [](const ScannedSolve& a, std::size_t wantedSolve) {
                                 return a.solve < wantedSolve;
                             }) -
            scanned.begin());
    };
    const bool takesLines = query.lines != SolveSearchQuery::Lines::None;
    std::string text;
    std::string failure;
    std::vector<TitleMatches*> holding; // the solves whose lines are kept
    std::size_t heldBytes = 0;
    const auto report = [&](ListedTitle& title) {
        TitleMatches& found = scanned[placeOf(title.solve)].found;
        if (takesLines && found.matchCount > 0 && found.lines.empty()) {
            if (heldBytes > kLineBytesKept) {
                for (TitleMatches* kept : holding) {
                    std::vector<MatchedLine>().swap(kept->lines);
                }
                holding.clear();
                heldBytes = 0;
            }
            found.matchCount = 0;
            data.Read(catalogue.Solves()[title.solve], text, failure);
            if (const std::size_t first = pattern.Find(text); first != std::string_view::npos) {
                ScanMatches(text, pattern, first, query.lines, query.lineCut, found);
            }
            holding.push_back(&found);
            for (const MatchedLine& line : found.lines) {
                heldBytes += sizeof line + line.text.capacity();
            }
        }
        // A match count of 0 here is a solve changed since it was scanned, with no match now.
        if (found.matchCount > 0 || !found.readWhole) {
            found.collection = title.collection;
            found.solve = title.solve;
            found.title.swap(title.title);
            sink.Found(found);
        }
    };
    if (const auto ended = EndOf(catalogue.ListTitles(wanted, report, stop))) {
        return *ended;
    }
    return SolveSearchOutcome::Done;
}

} // namespace

SolveSearchOutcome SearchSolves(const SolveSearchQuery& query, SolveSearchSink& sink,
                                const std::atomic<bool>& stop, const std::filesystem::path& root)
{
    const TextPattern pattern(query.text, query.matchCase);
    if (pattern.Empty()) {
        return SolveSearchOutcome::Done; // an empty text searches nothing
    }
    try {
        return Search(query, pattern, sink, stop, root);
    } catch (const std::bad_alloc&) {
        // What the search held is let go on the way here: the caller can say so and go on.
        return SolveSearchOutcome::OutOfMemory;
    }
}

} // namespace orvane::database

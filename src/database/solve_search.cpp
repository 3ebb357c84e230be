#include "solve_search.h"

#include "database_files.h"
#include "descrambler.h"
#include "solve_catalogue.h"
#include "solve_loader.h"
#include "text_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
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
bool ReadSolveText(const DistinctSolve& solve, int data, std::string& text, std::string& failure)
{
    text.clear();
    if (solve.blockCount <= 0) {
        return true;
    }
    if (data < 0) {
        failure = solve.named + ": " +
                  (solve.dataFile.empty() ? "not a data file of the database" : "cannot be read");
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
            solve.named + ": " + (read ? "blocks past the end of the file" : SystemReason(errno));
        text.resize(got);
        return false;
    }
    const std::string_view last = TrimBlanks(std::string_view(text).substr(size - kBlockSize));
    std::memmove(text.data() + size - kBlockSize, last.data(), last.size());
    text.resize(size - kBlockSize + last.size());
    return true;
}

// Counts the matches from the first one at `first` on and keeps the lines that hold them, as
// the query asks. A line ends at LF; a CR right before the LF is not part of it. A match belongs
// to the line it starts in.
void ScanMatches(std::string_view text, const TextPattern& pattern, std::size_t first,
                 SolveSearchQuery::Lines lines, TitleMatches& found)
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
        found.lines.push_back({number, std::string(line)});
        kept = true;
    }
}

} // namespace

SolveSearchOutcome SearchSolves(const SolveSearchQuery& query, SolveSearchSink& sink,
                                const std::atomic<bool>& stop, const std::filesystem::path& root)
{
    const TextPattern pattern(query.text, query.matchCase);
    if (pattern.Empty()) {
        return SolveSearchOutcome::Done; // an empty text searches nothing
    }
    const DatabaseFolder folder(root);
    SolveCatalogue catalogue(folder);
    if (!catalogue.Read(query.only)) {
        return SolveSearchOutcome::NoIndex;
    }
    std::map<std::string, FileHandle, std::less<>> dataFiles; // each opened once
    std::string text;
    const std::size_t total = catalogue.solves.size();
    for (std::size_t done = 0; done < total; ++done) {
        if (stop.load(std::memory_order_relaxed)) {
            return SolveSearchOutcome::Stopped;
        }
        DistinctSolve& solve = catalogue.solves[done];
        int data = -1;
        if (!solve.dataFile.empty() && solve.blockCount > 0) {
            auto file = dataFiles.find(solve.dataFile);
            if (file == dataFiles.end()) {
                file =
                    dataFiles.emplace(solve.dataFile, folder.OpenForReading(solve.dataFile)).first;
            }
            data = file->second.get();
        }
        solve.found.readWhole = ReadSolveText(solve, data, text, solve.found.failure);
        if (const std::size_t first = pattern.Find(text); first != std::string_view::npos) {
            ScanMatches(text, pattern, first, query.lines, solve.found);
        }
        sink.Progress(done + 1, total);
    }
    if (stop.load(std::memory_order_relaxed)) {
        return SolveSearchOutcome::Stopped;
    }
    // The titles left to report of each solve: the last one takes the solve's lines rather than
    // a copy of them.
    std::vector<std::size_t> titlesLeft(total, 0);
    for (const ListedTitle& listed : catalogue.titles) {
        ++titlesLeft[listed.solve];
    }
    for (const ListedTitle& listed : catalogue.titles) {
        DistinctSolve& solve = catalogue.solves[listed.solve];
        const bool last = --titlesLeft[listed.solve] == 0;
        if (solve.found.matchCount == 0 && solve.found.readWhole) {
            continue;
        }
        TitleMatches matches = last ? std::move(solve.found) : solve.found;
        matches.collection = listed.collection;
        matches.title = catalogue.TitleOf(listed);
        sink.Found(matches);
    }
    return SolveSearchOutcome::Done;
}

} // namespace orvane::database

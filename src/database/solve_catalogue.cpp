#include "solve_catalogue.h"

#include "index_reader.h"
#include "index_record.h"
#include "large_memory.h"
#include "parallel_jobs.h"
#include "solve_keys.h"
#include "title_hash.h"

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace orvane::database
{
namespace
{

// How many lines are read between two looks at the stop flag.
constexpr std::size_t kLinesBetweenStopChecks = 4096;
// The most lines of an index the first reading makes room for in advance; a larger index grows
// its room as it goes.
constexpr std::uint64_t kMostLinesReserved = std::uint64_t{1} << 22;
// Indexes smaller than this together are read on the calling thread alone: a thread of its own
// would cost them more than it saves.
constexpr std::uint64_t kIndexBytesWorthTwoThreads = std::uint64_t{1} << 20;
// The shortest line that holds a title: its columns, one character and a line end.
constexpr std::uint64_t kShortestTitledLine = index_columns::kTitleStart + 2;

} // namespace

// One collection's index between its two readings.
class CollectionLines final
{
public:
    explicit CollectionLines(CollectionId collection) : id(collection) {}

    bool Open(const DatabaseFolder& folder)
    {
        return index_.Open(folder, FileNameOf(CollectionFor(id).indexPath));
    }
    std::uint64_t FileBytes() const { return index_.FileBytes(); }
    // The first reading, of the index opened, the titles hashed under `key`.
    SolveCatalogue::Outcome Read(const TitleHashKey& key, const std::atomic<bool>& stop);
    // What the second reading needs to know before it reads: the lines wanted, the last of
    // them, and the hashes whose titles are compared whole. Works in memory alone.
    void PlanListing(std::span<const std::uint8_t> wanted);
    // The second reading itself, as planned.
    SolveCatalogue::Outcome ListTitles(const std::function<void(ListedTitle&)>& take,
                                       const std::atomic<bool>& stop);

    const CollectionId id;
    SolveKeys keys;
    std::vector<std::size_t> inCatalogue; // each of the keys' solves' place in the catalogue

private:
    IndexLineReader index_;
    // Each line's solve and title hash, in memory of whole huge pages where the system has them:
    // written once, a line after the other.
    std::vector<std::uint32_t, LargeAllocator<std::uint32_t>> solveOf_;
    std::vector<std::uint32_t, LargeAllocator<std::uint32_t>> titleHash_;
    // The plan of the second reading.
    std::vector<std::uint8_t> wantedHere_; // by the keys' solves
    std::size_t wantedLines_ = 0;
    std::size_t lastNeeded_ = 0; // the last line the second reading has to reach
    std::unordered_set<std::uint32_t> shared_;
};

SolveCatalogue::Outcome CollectionLines::Read(const TitleHashKey& key,
                                              const std::atomic<bool>& stop)
{
    const std::uint64_t lines =
        std::min(index_.FileBytes() / kShortestTitledLine + 1, kMostLinesReserved);
    solveOf_.reserve(lines);
    titleHash_.reserve(lines);
    keys.Expect(lines);
    while (const auto line = index_.NextLine()) {
        if (solveOf_.size() % kLinesBetweenStopChecks == 0 &&
            stop.load(std::memory_order_relaxed)) {
            return SolveCatalogue::Outcome::Stopped;
        }
        titleHash_.push_back(HashTitle(TitleField(*line), key));
        solveOf_.push_back(keys.SolveOf(*line));
    }
    return index_.Failed() ? SolveCatalogue::Outcome::Failed : SolveCatalogue::Outcome::Read;
}

void CollectionLines::PlanListing(std::span<const std::uint8_t> wanted)
{
    wantedHere_.assign(keys.Solves().size(), 0);
    for (std::size_t solve = 0; solve < wantedHere_.size(); ++solve) {
        wantedHere_[solve] = wanted[inCatalogue[solve]];
    }
    const auto isWanted = [&](std::size_t line) { return wantedHere_[solveOf_[line]] != 0; };
    wantedLines_ = 0;
    lastNeeded_ = 0;
    shared_.clear();
    for (std::size_t line = 0; line < solveOf_.size(); ++line) {
        if (isWanted(line)) {
            ++wantedLines_;
            lastNeeded_ = line;
        }
    }
    if (wantedLines_ == 0) {
        return;
    }
    // The hashes of wanted lines that an earlier line shares: only their titles are compared.
    LineOfHash lastWanted(wantedLines_);
    for (std::size_t line = 0; line <= lastNeeded_; ++line) {
        if (isWanted(line)) {
            lastWanted.Put(titleHash_[line], line);
        }
    }
    for (std::size_t line = 0; line < lastNeeded_; ++line) {
        const auto last = lastWanted.Find(titleHash_[line]);
        if (last && line < *last) {
            shared_.insert(titleHash_[line]);
        }
    }
}

SolveCatalogue::Outcome CollectionLines::ListTitles(const std::function<void(ListedTitle&)>& take,
                                                    const std::atomic<bool>& stop)
{
    if (wantedLines_ == 0) {
        return SolveCatalogue::Outcome::Read;
    }
    if (!index_.Rewind()) {
        return SolveCatalogue::Outcome::Failed;
    }
    std::unordered_map<std::uint32_t, std::vector<std::string>> seen; // titles of shared hashes
    ListedTitle listed{id, {}, 0};
    std::size_t line = 0;
    for (; line <= lastNeeded_; ++line) {
        const auto text = index_.NextLine();
        if (!text) {
            break;
        }
        if (line % kLinesBetweenStopChecks == 0 && stop.load(std::memory_order_relaxed)) {
            return SolveCatalogue::Outcome::Stopped;
        }
        const bool wanted = wantedHere_[solveOf_[line]] != 0;
        const bool compare = !shared_.empty() && shared_.contains(titleHash_[line]);
        if (!wanted && !compare) {
            continue;
        }
        const std::string_view title = TitleField(*text);
        if (compare) {
            std::vector<std::string>& titles = seen[titleHash_[line]];
            if (std::find(titles.begin(), titles.end(), title) != titles.end()) {
                continue; // a later line of a title is never loaded
            }
            titles.emplace_back(title);
        }
        if (wanted) {
            listed.title.assign(title);
            listed.solve = inCatalogue[solveOf_[line]];
            take(listed);
            if (stop.load(std::memory_order_relaxed)) {
                return SolveCatalogue::Outcome::Stopped;
            }
        }
    }
    return line <= lastNeeded_ ? SolveCatalogue::Outcome::Failed : SolveCatalogue::Outcome::Read;
}

SolveCatalogue::SolveCatalogue(const DatabaseFolder& folder, const TitleHashKey& key)
    : folder_(folder), key_(key)
{
}

SolveCatalogue::~SolveCatalogue() = default;

SolveCatalogue::Outcome SolveCatalogue::Read(std::optional<CollectionId> only,
                                             const std::atomic<bool>& stop)
{
    collections_.clear();
    for (const Collection& collection : kCollections) {
        if (!only || *only == collection.id) {
            collections_.push_back(std::make_unique<CollectionLines>(collection.id));
        }
    }
    std::uint64_t bytes = 0;
    for (const auto& lines : collections_) {
        if (!lines->Open(folder_)) {
            return Outcome::Failed;
        }
        bytes += lines->FileBytes();
    }
    together_ = bytes >= kIndexBytesWorthTwoThreads;
    std::vector<Outcome> outcomes(collections_.size(), Outcome::Read);
    std::vector<std::function<void()>> jobs;
    for (std::size_t at = 0; at < collections_.size(); ++at) {
        jobs.emplace_back([&, at] { outcomes[at] = collections_[at]->Read(key_, stop); });
    }
    RunJobs(jobs, together_);
    for (const Outcome outcome : outcomes) {
        if (outcome != Outcome::Read) {
            return outcome;
        }
    }
    Merge();
    return Outcome::Read;
}

void SolveCatalogue::Merge()
{
    std::map<std::string, std::size_t, std::less<>> fileNumbers;
    std::unordered_map<DistinctSolve, std::size_t, DistinctSolveHash> places;
    for (const auto& lines : collections_) {
        std::vector<std::size_t> fileHere;
        for (const std::string& named : lines->keys.FileNames()) {
            auto number = fileNumbers.find(named);
            if (number == fileNumbers.end()) {
                // A data file named as the scratch file holds no solve: a load writes it anew.
                std::string inFolder = folder_.DataFileName(named).value_or("");
                if (inFolder == kScratchName) {
                    inFolder.clear();
                }
                files_.push_back({named, std::move(inFolder)});
                number = fileNumbers.emplace(named, files_.size() - 1).first;
            }
            fileHere.push_back(number->second);
        }
        lines->inCatalogue.clear();
        for (DistinctSolve solve : lines->keys.Solves()) {
            solve.file = fileHere[solve.file];
            const auto [place, added] = places.emplace(solve, solves_.size());
            if (added) {
                solves_.push_back(solve);
            }
            lines->inCatalogue.push_back(place->second);
        }
    }
}

SolveCatalogue::Outcome SolveCatalogue::ListTitles(std::span<const std::uint8_t> wanted,
                                                   const std::function<void(ListedTitle&)>& take,
                                                   const std::atomic<bool>& stop)
{
    // The plans are made at the same time; the readings follow one another, so that the titles go
    // out in order as they are read.
    std::vector<std::function<void()>> plans;
    for (const auto& lines : collections_) {
        plans.emplace_back([&] { lines->PlanListing(wanted); });
    }
    RunJobs(plans, together_);
    for (const auto& lines : collections_) {
        if (const Outcome outcome = lines->ListTitles(take, stop); outcome != Outcome::Read) {
            return outcome;
        }
    }
    return Outcome::Read;
}

} // namespace orvane::database

// The search of every solve over the generated database of 1,000,000 titles (500,000 in each
// collection, sharing pools of solves): orvane-db grep for a rare word as a whole process, beside
// GNU grep counting the word with letter case ignored (`grep -c -i -F`) in one file that holds
// both index files and the distinct solves' descrambled text, the same bytes the search must
// read; and the memory a search takes beyond what the process held before it, beside the bytes of
// the two index files. Then the scan's throughput over a generated database whose 80,000 titles
// each have a solve of their own: orvane-db grep counting a word with its letter case, beside
// `grep -c -F` over the same descrambled text.

#include "bench_support.h"
#include "database/descrambler.h"
#include "database/index_reader.h"
#include "database/index_record.h"
#include "database/solve_loader.h"
#include "database/solve_search.h"

#include <fstream>
#include <set>
#include <tuple>

namespace orvane::bench
{
namespace
{

#ifdef ORVANE_DB_TOOL

constexpr std::string_view kDatabase = "catalogue-500000";
constexpr std::string_view kRow = "orvane-db grep, rare word, 1,000,000 titles";
constexpr std::string_view kMemoryRow = "Search peak memory, 1,000,000 titles";
// In about one title in ninety.
constexpr std::string_view kWord = "ember";

constexpr std::string_view kDistinctDatabase = "solves-40000";
constexpr std::string_view kScanRow = "Scan throughput, 80,000 distinct solves";
constexpr std::string_view kScanWord = "Ember";

// Both index files when asked, then the text of each distinct solve as the viewer shows it:
// written once.
std::filesystem::path SearchedBytes(std::string_view database, bool withIndexes)
{
    const std::filesystem::path root = BenchDatabase(database);
    const std::filesystem::path file =
        OutputFile(std::string(database) + (withIndexes ? "-searched.txt" : "-text.txt"));
    if (FileBytes(file) > 0) {
        return file;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::set<std::tuple<std::string, std::int64_t, std::int64_t>> seen;
    for (const database::Collection& collection : database::kCollections) {
        if (withIndexes) {
            std::ifstream index(root / collection.indexPath, std::ios::binary);
            out << index.rdbuf();
        }
    }
    for (const database::Collection& collection : database::kCollections) {
        database::IndexLineReader index;
        index.Open(root / collection.indexPath);
        while (const auto line = index.NextLine()) {
            const database::IndexRecord record = database::ReadIndexRecord(*line);
            if (!seen.emplace(record.dataFile, record.offset, record.blockCount).second) {
                continue;
            }
            std::ifstream data(root / database::kDatabaseDir / record.dataFile, std::ios::binary);
            data.seekg(record.offset);
            std::string text(static_cast<std::size_t>(record.blockCount) * database::kBlockSize,
                             '\0');
            data.read(text.data(), static_cast<std::streamsize>(text.size()));
            for (std::size_t at = 0; at < text.size(); at += database::kBlockSize) {
                database::DescrambleBlock(database::Block(text.data() + at, database::kBlockSize));
            }
            const std::string_view whole(text);
            const std::size_t last = whole.size() - database::kBlockSize;
            out << whole.substr(0, last) << database::TrimBlanks(whole.substr(last));
        }
    }
    return file;
}

void Timed(benchmark::State& state, const std::vector<std::string>& args,
           const ProcessOptions& options)
{
    if (RunProcess(args, options) != 0) {
        state.SkipWithError("nothing found; run orvane-bigdb (make bench does)");
        return;
    }
    const double since = ChildCpuSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunProcess(args, options));
    }
    CountChildCpu(state, since);
}

void OrvaneGrep(benchmark::State& state)
{
    const ProcessOptions options{.workDir = BenchDatabase(kDatabase),
                                 .output = OutputFile("orvane-db-grep-large.txt"),
                                 .environment = {}};
    Timed(state, {ORVANE_DB_TOOL, "grep", std::string(kWord)}, options);
    TargetRatioAtMost(state, 1.0);
}

void GrepCount(benchmark::State& state)
{
    const ProcessOptions options{
        .workDir = {}, .output = OutputFile("grep-count-large.txt"), .environment = {}};
    Timed(state,
          {ORVANE_GREP, "-c", "-i", "-F", "-e", std::string(kWord),
           SearchedBytes(kDatabase, true).string()},
          options);
}

// The bytes of distinct solve text a scan reads, counted for each run.
void CountTextBytes(benchmark::State& state)
{
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(FileBytes(SearchedBytes(kDistinctDatabase, false))));
}

void OrvaneScan(benchmark::State& state)
{
    const ProcessOptions options{.workDir = BenchDatabase(kDistinctDatabase),
                                 .output = OutputFile("orvane-db-grep-distinct.txt"),
                                 .environment = {}};
    Timed(state, {ORVANE_DB_TOOL, "grep", "--match-case", "--count", std::string(kScanWord)},
          options);
    CountTextBytes(state);
    TargetRatioAtLeast(state, 0.8);
}

void GrepScan(benchmark::State& state)
{
    const ProcessOptions options{
        .workDir = {}, .output = OutputFile("grep-count-distinct.txt"), .environment = {}};
    Timed(state,
          {ORVANE_GREP, "-c", "-F", "-e", std::string(kScanWord),
           SearchedBytes(kDistinctDatabase, false).string()},
          options);
    CountTextBytes(state);
}

// Counts what the search reports and keeps nothing.
class CountingSink final : public database::SolveSearchSink
{
public:
    void Progress(std::size_t done, std::size_t total) override
    {
        benchmark::DoNotOptimize(done + total);
    }
    void Found(const database::TitleMatches& matches) override { titles += matches.matchCount > 0; }
    std::size_t titles = 0;
};

void SearchMemory(benchmark::State& state)
{
    const std::filesystem::path root = BenchDatabase(kDatabase);
    double beyond = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        const double before = PeakMemoryMegabytes();
        CountingSink sink;
        const std::atomic<bool> stop{false};
        database::SolveSearchQuery query;
        query.text = kWord;
        database::SearchSolves(query, sink, stop, root);
        beyond = PeakMemoryMegabytes() - before;
        if (sink.titles == 0) {
            state.SkipWithError("nothing found; run orvane-bigdb (make bench does)");
            return;
        }
    }
    state.counters["measured_memory"] = beyond;
    state.counters["peak_memory"] = beyond;
    TargetMemoryAtMost(state, 32);
}

void IndexBytes(benchmark::State& state)
{
    const std::filesystem::path root = BenchDatabase(kDatabase);
    double megabytes = 0;
    for (auto _ : state) {
        megabytes = 0;
        for (const database::Collection& collection : database::kCollections) {
            megabytes += static_cast<double>(FileBytes(root / collection.indexPath)) / (1 << 20);
        }
    }
    state.counters["measured_memory"] = megabytes;
}

[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark(FigureName(kRow, "orvane-db grep").c_str(), OrvaneGrep)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(BaselineName(kRow, "grep -c -i -F").c_str(), GrepCount)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(FigureName(kScanRow, "orvane-db grep --count").c_str(), OrvaneScan)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(BaselineName(kScanRow, "grep -c -F").c_str(), GrepScan)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(FigureName(kMemoryRow, "SearchSolves").c_str(), SearchMemory)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(BaselineName(kMemoryRow, "index files").c_str(), IndexBytes)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

#endif

} // namespace
} // namespace orvane::bench

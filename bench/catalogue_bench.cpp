// The start-up catalogue: from the title screen's Enter button to the main window showing its
// first list, sorted, with both lists filled (LoadCollections into the real lists, the title
// screen's bars moving as it reads) — for the 722 titles of the sample database and for 1,000,000
// titles.
//
// Beside the 1,000,000 titles: GNU sort ordering the same 500,000 A to K titles with letter case
// ignored and equal ones in their order (`sort -f -s`, bytes as they are), from a file of those
// titles to a file — the same work done as well as a general tool does it. Its process start-up
// is some milliseconds of its half second. Beside the 722 titles (informative): the same two
// index files read by the same loader into a std::vector of std::string per collection, the first
// one then sorted by std::stable_sort with letter case ignored.
//
// The memory the catalogues take at worst: an A to K index of nothing but line ends (each an empty
// title, the most entries an index byte can hold), its peak beside the index's own size, held to
// the bound the README states.

#include "bench_support.h"
#include "platform/list_box.h"
#include "window_bench.h"
#include "windows/main_window.h"

#include <array>
#include <fstream>

namespace orvane::bench
{
namespace
{

struct CatalogueCase {
    std::string_view row;
    std::string_view database; // empty: the sample database
    double targetSeconds;
    double targetMegabytes; // 0: none
};
constexpr std::array<CatalogueCase, 2> kCatalogues{{
    {"Start-up catalogue, 722 titles", "", 0.020, 0},
    {"Enter to List1 painted, sorted A-K half of 1,000,000 titles", "catalogue-500000", 1.0, 400},
}};
// The largest catalogue's Enter, held to this share of sort's time.
constexpr double kSortRatio = 0.25;

std::filesystem::path RootOf(const CatalogueCase& catalogue)
{
    return catalogue.database.empty() ? SampleDatabase() : BenchDatabase(catalogue.database);
}

void EnterProgram(benchmark::State& state, const CatalogueCase& catalogue)
{
    const WorkingDirectory directory(RootOf(catalogue));
    UnloadWindows();
    if (!ShowTitleScreen()) {
        state.SkipWithError("no database; run orvane-bigdb (make bench does)");
        return;
    }
    ResetPeakMemory();
    std::int64_t titles = 0;
    for (auto _ : state) {
        if (!EnterMainWindow()) {
            state.SkipWithError("the main window did not show its catalogue");
            return;
        }
        state.PauseTiming();
        const windows::Form1& main = windows::Form1::Instance();
        titles = main.List1->ListCount() + main.List2->ListCount();
        UnloadWindows();
        ShowTitleScreen();
        state.ResumeTiming();
    }
    ReportPeakMemory(state);
    state.counters["titles"] = static_cast<double>(titles);
    TargetTimeAtMost(state, catalogue.targetSeconds);
    if (!catalogue.database.empty()) {
        TargetRatioAtMost(state, kSortRatio);
    }
    if (catalogue.targetMegabytes > 0) {
        TargetMemoryAtMost(state, catalogue.targetMegabytes);
    }
    UnloadWindows();
}

void FillPlainCatalogues(benchmark::State& state, const CatalogueCase& catalogue)
{
    const auto root = RootOf(catalogue);
    UnloadWindows();
    ResetPeakMemory();
    for (auto _ : state) {
        PlainCatalogues plain;
        database::LoadCollections(plain, root);
        plain.SortFirst();
        benchmark::DoNotOptimize(plain.titles);
        if (plain.titles[0].empty()) {
            state.SkipWithError("no database; run orvane-bigdb (make bench does)");
            return;
        }
    }
    ReportPeakMemory(state);
}

void SortTitles(benchmark::State& state, const CatalogueCase& catalogue)
{
    const std::filesystem::path titles =
        TitlesFile(RootOf(catalogue), {database::CollectionId::AtoK}, "titles-a-k.txt");
    const std::vector<std::string> args{ORVANE_SORT, "-f", "-s", titles.string()};
    const ProcessOptions options{
        .workDir = {}, .output = OutputFile("sorted-titles.txt"), .environment = {}};
    if (titles.empty() || RunProcess(args, options) != 0) {
        state.SkipWithError("no titles to sort; run orvane-bigdb (make bench does)");
        return;
    }
    const double since = ChildCpuSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunProcess(args, options));
    }
    CountChildCpu(state, since);
}

// An index of nothing but line ends, the other index and the data files empty: written once.
constexpr std::string_view kBareRow = "Catalogue memory at worst, an index of 4 MiB of line ends";
constexpr std::size_t kBareIndexBytes = std::size_t{4} << 20;
// The most memory a byte of index may take, as the README states it.
constexpr double kBytesPerIndexByte = 32;

std::filesystem::path BareIndexDatabase()
{
    const std::filesystem::path root = BenchDatabase("bare-line-ends");
    const std::filesystem::path db = root / "db";
    std::error_code failed;
    if (std::filesystem::file_size(db / "ibm_a-k.map", failed) == kBareIndexBytes) {
        return root;
    }
    std::filesystem::create_directories(db, failed);
    std::ofstream(db / "ibm_a-k.map", std::ios::binary | std::ios::trunc)
        << std::string(kBareIndexBytes, '\n');
    for (const char* empty : {"ibm_a-k.db", "ibm_l-z.map", "ibm_l-z.db"}) {
        std::ofstream(db / empty, std::ios::binary | std::ios::trunc).flush();
    }
    return root;
}

void BareIndexMemory(benchmark::State& state)
{
    const WorkingDirectory directory(BareIndexDatabase());
    UnloadWindows();
    if (!ShowTitleScreen()) {
        state.SkipWithError("the bare index database could not be written");
        return;
    }
    double beyond = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        const double before = PeakMemoryMegabytes();
        if (!EnterMainWindow()) {
            state.SkipWithError("the main window did not show its catalogue");
            return;
        }
        beyond = PeakMemoryMegabytes() - before;
    }
    state.counters["measured_memory"] = beyond;
    state.counters["peak_memory"] = beyond;
    TargetRatioAtMost(state, kBytesPerIndexByte);
    UnloadWindows();
}

void BareIndexBytes(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(kBareIndexBytes);
    }
    state.counters["measured_memory"] = static_cast<double>(kBareIndexBytes) / (1 << 20);
}

} // namespace

void RegisterCatalogueBenchmarks()
{
    benchmark::RegisterBenchmark(FigureName(kBareRow, "Enter to main window").c_str(),
                                 BareIndexMemory)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(BaselineName(kBareRow, "index file").c_str(), BareIndexBytes)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    for (const CatalogueCase& catalogue : kCatalogues) {
        benchmark::RegisterBenchmark(
            FigureName(catalogue.row, "Enter to main window").c_str(),
            [&catalogue](benchmark::State& s) { EnterProgram(s, catalogue); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        if (catalogue.database.empty()) {
            benchmark::RegisterBenchmark(
                BaselineName(catalogue.row, "vector<string> + stable_sort").c_str(),
                [&catalogue](benchmark::State& s) { FillPlainCatalogues(s, catalogue); })
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        } else {
            benchmark::RegisterBenchmark(
                BaselineName(catalogue.row, "sort -f -s").c_str(),
                [&catalogue](benchmark::State& s) { SortTitles(s, catalogue); })
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace orvane::bench

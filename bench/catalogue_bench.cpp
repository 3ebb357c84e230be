// The start-up catalogue: from the title screen's Enter button to the main window showing its
// first list, sorted, with both lists filled (LoadCollections into the real lists, the title
// screen's bars moving as it reads) — for the 722 titles of the sample database and for 1,000,000
// titles. Beside it: the same two index files read by the same loader into a std::vector of
// std::string per collection, the first one then sorted by std::stable_sort with letter case
// ignored — what the catalogue costs without a window.

#include "bench_support.h"
#include "platform/list_box.h"
#include "window_bench.h"
#include "windows/main_window.h"

#include <array>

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
    {"Start-up catalogue, 1,000,000 titles", "catalogue-500000", 1.0, 400},
}};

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

} // namespace

void RegisterCatalogueBenchmarks()
{
    for (const CatalogueCase& catalogue : kCatalogues) {
        benchmark::RegisterBenchmark(
            FigureName(catalogue.row, "Enter to main window").c_str(),
            [&catalogue](benchmark::State& s) { EnterProgram(s, catalogue); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            BaselineName(catalogue.row, "vector<string> + stable_sort").c_str(),
            [&catalogue](benchmark::State& s) { FillPlainCatalogues(s, catalogue); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace orvane::bench

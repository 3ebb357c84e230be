// The title search over the 1,000,000 titles of the main window's catalogues: from Enter in the
// search window's text to its results list painted, for a common word and for a rare one. Beside
// it: GNU grep finding the same word with letter case ignored in both index files (`grep -i -F`,
// bytes as they are), writing the lines it finds to a file — the same search as a general tool
// does it, held against the window's whole wait. The rare words again beside grep over a file of
// the titles alone, one a line (informative): the bytes the title search itself reads.

#include "bench_support.h"
#include "catalogue/ansi_text.h"
#include "platform/list_box.h"
#include "window_bench.h"
#include "windows/history_combo.h"
#include "windows/main_window.h"
#include "windows/title_search.h"
#include "windows/window_commands.h"

#include <QTest>
#include <array>

namespace orvane::bench
{
namespace
{

constexpr std::string_view kCatalogue = "catalogue-500000";

struct SearchCase {
    std::string_view row;
    std::string_view word; // Windows-1252
    double targetRatio;    // of grep's time; 0: none
    bool titlesAlone;      // grep reads the titles alone rather than the index files
};
// A word in one title of fourteen, and words that stand together in a dozen titles.
constexpr std::array<SearchCase, 3> kSearches{{
    {"Title search, common word, 1,000,000 titles", "tower", 0.30, false},
    {"Title search, rare words, 1,000,000 titles", "dream racer of time", 0.20, false},
    {"Title search, rare words, beside the titles alone", "dream racer of time", 0, true},
}};

// The main window over the 1,000,000 titles, entered once for every search.
bool EnsureCatalogue()
{
    if (windows::Form1::Exists() && windows::Form1::Instance().List1->ListCount() > 0) {
        return true;
    }
    const WorkingDirectory directory(BenchDatabase(kCatalogue));
    UnloadWindows();
    return ShowTitleScreen() && EnterMainWindow();
}

void SearchWindow(benchmark::State& state, const SearchCase& search)
{
    if (!EnsureCatalogue()) {
        state.SkipWithError("no database; run orvane-bigdb (make bench does)");
        return;
    }
    windows::OpenTitleSearch();
    windows::Form2& window = windows::Form2::Instance();
    PaintWatcher results(window.List1->viewport());
    results.WaitForPaint();
    const QString word = catalogue::FromAnsi(search.word);
    for (auto _ : state) {
        state.PauseTiming();
        window.Combo1->SetText(word);
        state.ResumeTiming();
        QTest::keyClick(window.Combo1, Qt::Key_Return);
        if (!results.WaitForPaint()) {
            state.SkipWithError("the results list was not painted");
            return;
        }
    }
    state.counters["matches"] = window.List1->ListCount();
    TargetTimeAtMost(state, 0.100);
    if (search.targetRatio > 0) {
        TargetRatioAtMost(state, search.targetRatio);
    }
}

void GrepTitles(benchmark::State& state, const SearchCase& search)
{
    const auto root = BenchDatabase(kCatalogue);
    std::vector<std::string> args{ORVANE_GREP, "-i", "-F", "-e", std::string(search.word)};
    if (search.titlesAlone) {
        const std::vector<database::CollectionId> both{database::CollectionId::AtoK,
                                                       database::CollectionId::LtoZ};
        args.push_back(TitlesFile(root, both, "titles.txt").string());
    } else {
        for (const database::Collection& collection : database::kCollections) {
            args.push_back((root / collection.indexPath).string());
        }
    }
    const ProcessOptions options{
        .workDir = {}, .output = OutputFile("grep-titles.txt"), .environment = {}};
    if (RunProcess(args, options) != 0) {
        state.SkipWithError("grep finds nothing; run orvane-bigdb (make bench does)");
        return;
    }
    const double since = ChildCpuSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunProcess(args, options));
    }
    CountChildCpu(state, since);
}

} // namespace

void RegisterTitleSearchBenchmarks()
{
    for (const SearchCase& search : kSearches) {
        benchmark::RegisterBenchmark(FigureName(search.row, "Form2 search").c_str(),
                                     [&search](benchmark::State& s) { SearchWindow(s, search); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(BaselineName(search.row, "grep -i -F").c_str(),
                                     [&search](benchmark::State& s) { GrepTitles(s, search); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace orvane::bench

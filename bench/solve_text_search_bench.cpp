// The solve text search window over the 722-title sample: from Enter in its text to its results
// list painted, for a common word, the search running off the event thread through every solve.
// Beside it: GNU grep over the same solves unpacked into a source folder (`grep -r -i -F -n`),
// writing the lines it finds to a file.

#include "bench_support.h"
#include "platform/list_box.h"
#include "window_bench.h"
#include "windows/history_combo.h"
#include "windows/main_window.h"
#include "windows/solve_text_search.h"
#include "windows/window_commands.h"

#include <QCoreApplication>
#include <QTest>

namespace orvane::bench
{
namespace
{

constexpr std::string_view kRow = "Solve text search, common word, 722 titles";
const QString kWord = QStringLiteral("the");

bool EnsureSample()
{
    if (windows::Form1::Exists() && windows::Form1::Instance().List1->ListCount() == 319) {
        return true;
    }
    const WorkingDirectory directory(SampleDatabase());
    UnloadWindows();
    return ShowTitleScreen() && EnterMainWindow();
}

void SearchWindow(benchmark::State& state)
{
    if (!EnsureSample()) {
        state.SkipWithError("no sample database");
        return;
    }
    const WorkingDirectory directory(SampleDatabase());
    windows::OpenSolveTextSearch();
    windows::Form6& window = windows::Form6::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        window.Combo1->SetText(kWord);
        state.ResumeTiming();
        QTest::keyClick(window.Combo1, Qt::Key_Return);
        while (window.Searching()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        // The results painted at once, rather than at the event loop's next turn.
        window.List1->viewport()->repaint();
    }
    state.counters["titles"] = window.List1->ListCount();
    TargetTimeAtMost(state, 0.050);
}

void GrepSolves(benchmark::State& state)
{
#ifdef ORVANE_DB_TOOL
    const std::filesystem::path source = OutputFile("window-sample-source");
    std::filesystem::remove_all(source);
    const ProcessOptions unpack{.workDir = SampleDatabase(), .output = {}, .environment = {}};
    RunProcess({ORVANE_DB_TOOL, "unpack", source.string()}, unpack);
    const std::vector<std::string> args{ORVANE_GREP,         "-r",           "-i", "-F", "-n", "-e",
                                        kWord.toStdString(), source.string()};
    const ProcessOptions options{
        .workDir = {}, .output = OutputFile("grep-solves.txt"), .environment = {}};
    if (RunProcess(args, options) != 0) {
        state.SkipWithError("grep finds nothing in the unpacked sample");
        return;
    }
    const double since = ChildCpuSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunProcess(args, options));
    }
    CountChildCpu(state, since);
#else
    state.SkipWithError("built without orvane-db to unpack the sample");
#endif
}

} // namespace

void RegisterSolveTextSearchBenchmarks()
{
    benchmark::RegisterBenchmark(FigureName(kRow, "Form6 search").c_str(), SearchWindow)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(BaselineName(kRow, "grep -r -i -F -n").c_str(), GrepSolves)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace orvane::bench

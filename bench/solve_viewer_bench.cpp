// The largest solve (99 blocks) in the solve viewer. Opening it: from the open command (what a
// double-click on the title runs) to its text painted in the viewer: LoadSolve, the text box
// taking the text and laying it out, and the paint; into a new viewer and into one already open.
// Beside it: LoadSolve alone, into a viewer that only keeps the text. Find next: from the find
// dialog's button to the match selected, scrolled to and painted, for a text found at the start
// of the solve and for one found only at its end. Beside it: QString::indexOf with letter case
// ignored over the same text.

#include "bench_support.h"
#include "catalogue/ansi_text.h"
#include "database/index_reader.h"
#include "database/index_record.h"
#include "platform/text_box.h"
#include "window_bench.h"
#include "windows/find_dialog.h"
#include "windows/history_combo.h"
#include "windows/solve_viewer.h"
#include "windows/window_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <array>

namespace orvane::bench
{
namespace
{

using database::CollectionId;

constexpr std::string_view kDatabase = "catalogue-500000";
constexpr std::int64_t kLargestBlocks = 99;

// The first title of the A to K index whose solve has the most blocks; empty when there is none.
const std::string& LargestTitle()
{
    static const std::string title = [] {
        database::IndexLineReader index;
        if (!index.Open(BenchDatabase(kDatabase) /
                        database::CollectionFor(CollectionId::AtoK).indexPath)) {
            return std::string();
        }
        while (const auto line = index.NextLine()) {
            if (database::ReadIndexRecord(*line).blockCount == kLargestBlocks) {
                return std::string(database::TitleField(*line));
            }
        }
        return std::string();
    }();
    return title;
}

QString LargestTitleText()
{
    return catalogue::FromAnsi(LargestTitle());
}

// Opens the largest solve as the main window does and waits until its text is painted.
bool OpenLargest()
{
    windows::OpenTitle(LargestTitleText(), CollectionId::AtoK);
    PaintWatcher painted(windows::Form3::Instance().Text1->viewport());
    return painted.WaitForPaint();
}

enum class Viewer { New, Open };

void OpenInViewer(benchmark::State& state, Viewer viewer)
{
    const WorkingDirectory directory(BenchDatabase(kDatabase));
    UnloadWindows();
    if (LargestTitle().empty() || !OpenLargest()) {
        state.SkipWithError("no solve of 99 blocks; run orvane-bigdb (make bench does)");
        return;
    }
    for (auto _ : state) {
        if (viewer == Viewer::New) {
            state.PauseTiming();
            windows::Form3::Unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        }
        if (!OpenLargest()) {
            state.SkipWithError("the viewer did not paint the solve");
            return;
        }
    }
    state.counters["characters"] =
        static_cast<double>(windows::Form3::Instance().Text1->Text().size());
    TargetTimeAtMost(state, 0.016);
    UnloadWindows();
}

void LoadIntoKeepingViewer(benchmark::State& state)
{
    const auto root = BenchDatabase(kDatabase);
    KeepingViewer viewer;
    if (LargestTitle().empty() ||
        !database::LoadSolve(LargestTitle(), CollectionId::AtoK, viewer, root)) {
        state.SkipWithError("no solve of 99 blocks; run orvane-bigdb (make bench does)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            database::LoadSolve(LargestTitle(), CollectionId::AtoK, viewer, root));
    }
}

enum class Match { First, Last };

// A text of the solve's last long line, whose first occurrence, letter case ignored, is that line:
// a search for it reads the whole solve. Empty when the solve has no such line.
QString LastLineText(const QString& solve)
{
    const QStringList lines = solve.split(QStringLiteral("\r\n"));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->size() >= 20) {
            const qsizetype at = solve.indexOf(*line, 0, Qt::CaseInsensitive);
            if (at >= solve.size() * 9 / 10) {
                return *line;
            }
        }
    }
    return {};
}

// The words the solve starts with after its title: found on its second line.
QString FirstLineText(const QString& solve)
{
    const QStringList lines = solve.split(QStringLiteral("\r\n"));
    return lines.size() > 1 ? lines[1] : QString();
}

QString WantedText(const QString& solve, Match match)
{
    return match == Match::First ? FirstLineText(solve) : LastLineText(solve);
}

void FindNext(benchmark::State& state, Match match)
{
    const WorkingDirectory directory(BenchDatabase(kDatabase));
    UnloadWindows();
    if (LargestTitle().empty() || !OpenLargest()) {
        state.SkipWithError("no solve of 99 blocks; run orvane-bigdb (make bench does)");
        return;
    }
    platform::TextBox* const text = windows::Form3::Instance().Text1;
    const QString wanted = WantedText(text->Text(), match);
    if (wanted.isEmpty()) {
        state.SkipWithError("no text to find");
        return;
    }
    windows::ShowFindDialog();
    windows::Form8& dialog = windows::Form8::Instance();
    // Every Find starts again from the top, so that each one finds the same match.
    dialog.Check2->setChecked(true);
    dialog.Combo1->SetText(wanted);
    PaintWatcher painted(text->viewport());
    for (auto _ : state) {
        // The viewer back at its start without a selection, as it was before the search.
        state.PauseTiming();
        if (text->SelLength() > 0) {
            text->SetSelection(0, 0);
            painted.WaitForPaint();
        }
        QApplication::processEvents();
        painted.Forget();
        state.ResumeTiming();
        dialog.Command1->click();
        if (!painted.WaitForPaint() || text->SelLength() != static_cast<int>(wanted.size())) {
            state.SkipWithError("the match was not selected and painted");
            return;
        }
    }
    state.counters["match_at"] = text->SelStart();
    TargetTimeAtMost(state, 0.001);
    UnloadWindows();
}

void IndexOf(benchmark::State& state, Match match)
{
    const auto root = BenchDatabase(kDatabase);
    KeepingViewer viewer;
    if (LargestTitle().empty() ||
        !database::LoadSolve(LargestTitle(), CollectionId::AtoK, viewer, root)) {
        state.SkipWithError("no solve of 99 blocks; run orvane-bigdb (make bench does)");
        return;
    }
    const QString solve = catalogue::FromAnsi(viewer.text);
    const QString wanted = WantedText(solve, match);
    for (auto _ : state) {
        benchmark::DoNotOptimize(solve.indexOf(wanted, 0, Qt::CaseInsensitive));
    }
}

} // namespace

void RegisterSolveViewerBenchmarks()
{
    constexpr std::array<std::pair<Viewer, std::string_view>, 2> kViewers{{
        {Viewer::New, "Open the largest solve (99 blocks), new viewer"},
        {Viewer::Open, "Open the largest solve (99 blocks), viewer open"},
    }};
    for (const auto& [viewer, row] : kViewers) {
        benchmark::RegisterBenchmark(FigureName(row, "OpenTitle to painted").c_str(),
                                     [viewer](benchmark::State& s) { OpenInViewer(s, viewer); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(BaselineName(row, "LoadSolve, text kept").c_str(),
                                     LoadIntoKeepingViewer)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    constexpr std::array<std::pair<Match, std::string_view>, 2> kMatches{{
        {Match::First, "Find next, first match in the largest solve"},
        {Match::Last, "Find next, last match in the largest solve"},
    }};
    for (const auto& [match, row] : kMatches) {
        benchmark::RegisterBenchmark(FigureName(row, "Form8 Find next to painted").c_str(),
                                     [match](benchmark::State& s) { FindNext(s, match); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(BaselineName(row, "QString::indexOf").c_str(),
                                     [match](benchmark::State& s) { IndexOf(s, match); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace orvane::bench

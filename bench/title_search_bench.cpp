// The title search over the 1,000,000 titles of the main window's catalogues: from Enter in the
// search window's text to its results list painted, for a common word and for a rare one. Beside
// it: the same titles as std::string, each folded to one letter case and searched with
// std::string_view::find, the matches copied into a std::vector — the search without a window.

#include "bench_support.h"
#include "platform/ansi_text.h"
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
};
// A word in one title of fourteen, and words that stand together in a dozen titles.
constexpr std::array<SearchCase, 2> kSearches{{
    {"Title search, common word, 1,000,000 titles", "tower"},
    {"Title search, rare words, 1,000,000 titles", "dream racer of time"},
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
    const QString word = platform::FromAnsi(search.word);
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
}

const PlainCatalogues& Plain()
{
    static const PlainCatalogues plain = [] {
        PlainCatalogues loaded;
        database::LoadCollections(loaded, BenchDatabase(kCatalogue));
        loaded.SortFirst();
        return loaded;
    }();
    return plain;
}

void SearchStrings(benchmark::State& state, const SearchCase& search)
{
    const PlainCatalogues& plain = Plain();
    std::string word(search.word);
    for (char& c : word) {
        c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    }
    std::vector<std::string> found;
    std::string folded;
    for (auto _ : state) {
        found.clear();
        for (const auto& titles : plain.titles) {
            for (const std::string& title : titles) {
                folded.resize(title.size());
                std::transform(title.begin(), title.end(), folded.begin(), [](char c) {
                    return static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
                });
                if (std::string_view(folded).find(word) != std::string_view::npos) {
                    found.push_back(title);
                }
            }
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["matches"] = static_cast<double>(found.size());
}

} // namespace

void RegisterTitleSearchBenchmarks()
{
    for (const SearchCase& search : kSearches) {
        benchmark::RegisterBenchmark(FigureName(search.row, "Form2 search").c_str(),
                                     [&search](benchmark::State& s) { SearchWindow(s, search); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(BaselineName(search.row, "std::string find loop").c_str(),
                                     [&search](benchmark::State& s) { SearchStrings(s, search); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace orvane::bench

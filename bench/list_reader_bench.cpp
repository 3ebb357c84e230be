// Moving in a list of 500,000 titles with a screen reader listening: 200 presses of Down in the
// main window's first list, each move painted, in a fresh process of the program on an X server
// of its own (bench_startup_driver down). The figure runs with the screen reader Orca listening
// on the accessibility bus, told of each move; the baseline is the same on the same server with
// accessibility off. The desktop and the screen reader are the desktop tests' own
// (tests/desktop/desktop.sh and screen_reader.sh), started once and stopped by process id.

#include "bench_support.h"
#include "window_bench.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace orvane::bench
{
namespace
{

constexpr std::string_view kRow = "200 Down keys in List1 of 500,000 titles, fresh process";
constexpr std::string_view kCatalogue = "catalogue-500000";

// The X server and the screen reader, while the benchmarks run.
class Desktop final
{
public:
    Desktop() : dir_(OutputFile("list-reader-desktop"))
    {
        std::filesystem::remove_all(dir_);
        if (Script("desktop.sh", {"start", dir_.string(), "1280x1024", "openbox"}) != 0 ||
            std::filesystem::exists(dir_ / "unavailable")) {
            return;
        }
        std::ifstream(dir_ / "display") >> display_;
        if (Script("screen_reader.sh", {"start", (dir_ / "reader").string(), display_}) != 0 ||
            std::filesystem::exists(dir_ / "reader" / "unavailable")) {
            return;
        }
        std::ifstream environment(dir_ / "reader" / "environment");
        for (std::string line; std::getline(environment, line);) {
            readerEnvironment_.push_back(line);
        }
    }
    ~Desktop()
    {
        Script("screen_reader.sh", {"stop", (dir_ / "reader").string()});
        Script("desktop.sh", {"stop", dir_.string()});
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool Ready() const { return !readerEnvironment_.empty(); }

    // The program's environment on this desktop, with the screen reader or without.
    std::vector<std::string> Environment(bool listening) const
    {
        std::vector<std::string> environment{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display_};
        if (const char* home = std::getenv("HOME")) {
            environment.push_back(std::string("HOME=") + home);
        }
        if (listening) {
            environment.insert(environment.end(), readerEnvironment_.begin(),
                               readerEnvironment_.end());
        }
        return environment;
    }

private:
    static int Script(const char* name, std::vector<std::string> args)
    {
        args.insert(args.begin(), std::string(ORVANE_DESKTOP_SCRIPTS) + "/" + name);
        args.insert(args.begin(), "/bin/bash");
        return RunProcess(args);
    }

    std::filesystem::path dir_;
    std::string display_;
    std::vector<std::string> readerEnvironment_;
};

const Desktop& TheDesktop()
{
    static const Desktop desktop;
    return desktop;
}

void MoveDown(benchmark::State& state, bool listening)
{
    const Desktop& desktop = TheDesktop();
    if (!desktop.Ready()) {
        state.SkipWithError("no X server or screen reader here (make test installs them)");
        return;
    }
    const std::filesystem::path output = OutputFile("list-reader.txt");
    const ProcessOptions options{.workDir = BenchDatabase(kCatalogue),
                                 .output = output,
                                 .environment = desktop.Environment(listening)};
    for (auto _ : state) {
        double milliseconds = 0;
        if (RunProcess({ORVANE_STARTUP_DRIVER, "down"}, options) != 0 ||
            !(std::ifstream(output) >> milliseconds)) {
            state.SkipWithError(
                "the list did not move 200 rows; run orvane-bigdb (make bench does)");
            return;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
    // Each move tells the screen reader of the row focused and selected and answers what it asks
    // of that row: a cost per move, not per row, well under a frame a move.
    if (listening) {
        TargetRatioAtMost(state, 2.0);
    }
}

} // namespace

void RegisterListReaderBenchmarks()
{
    benchmark::RegisterBenchmark(FigureName(kRow, "Orca listening").c_str(),
                                 [](benchmark::State& state) { MoveDown(state, true); })
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(BaselineName(kRow, "accessibility off").c_str(),
                                 [](benchmark::State& state) { MoveDown(state, false); })
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}

} // namespace orvane::bench

// The program as a whole process, started as its user starts it (bench_startup_driver runs its
// own start-up and ends once it has shown what is measured):
//
// - start-up to the title screen painted, in time and in peak memory, beside the least Qt Widgets
//   program that shows a window (bench_minimal_window), both on the same platform;
// - the sample's 722 titles, Enter pressed in a fresh process (the first Enter, not a repeat):
//   the driver times the press to the main window's first list painted;
// - the peak memory of the program holding both catalogues of 1,000,000 titles, beside the bytes
//   of the two index files it read them from.

#include "bench_support.h"
#include "window_bench.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace orvane::bench
{
namespace
{

constexpr std::string_view kStartupRow = "Start-up to the painted title screen, whole process";
constexpr std::string_view kStartupMemoryRow = "Start-up to the painted title screen, peak memory";
constexpr std::string_view kFirstEnterRow = "722-title catalogue, first Enter in a fresh process";
constexpr std::string_view kCatalogueMemoryRow =
    "Peak memory, both catalogues of 1,000,000 titles loaded";
constexpr std::string_view kLargeCatalogue = "catalogue-500000";

// The window system both programs use, and what finds their fonts and settings.
std::vector<std::string> GuiEnvironment()
{
    std::vector<std::string> environment;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    environment.push_back(std::string("QT_QPA_PLATFORM=") +
                          (platform != nullptr ? platform : "offscreen"));
    environment.emplace_back("QT_QPA_OFFSCREEN_NO_GLX=1");
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    return environment;
}

// What a run of the driver or the minimal window reports: the milliseconds from Enter to the list
// painted (0 without Enter) and its own peak memory in MB.
struct Reported {
    double milliseconds = 0;
    double peakMegabytes = 0;
};

std::optional<Reported> RunOnce(const std::vector<std::string>& args,
                                const std::filesystem::path& root)
{
    const std::filesystem::path output = OutputFile("startup.txt");
    const ProcessOptions options{
        .workDir = root, .output = output, .environment = GuiEnvironment()};
    Reported reported;
    if (RunProcess(args, options) != 0 ||
        !(std::ifstream(output) >> reported.milliseconds >> reported.peakMegabytes)) {
        return std::nullopt;
    }
    return reported;
}

// Runs a program once per iteration, timed on the wall as a whole; records the largest peak
// memory of the runs, as the figure (`memoryIsFigure`) or beside it.
void RunWhole(benchmark::State& state, const std::vector<std::string>& args,
              const std::filesystem::path& root, bool memoryIsFigure)
{
    double peak = 0;
    const double since = ChildCpuSeconds();
    for (auto _ : state) {
        const std::optional<Reported> run = RunOnce(args, root);
        if (!run) {
            state.SkipWithError("the program did not show its window");
            return;
        }
        peak = std::max(peak, run->peakMegabytes);
    }
    CountChildCpu(state, since);
    state.counters[memoryIsFigure ? "measured_memory" : "peak_memory"] = peak;
}

std::vector<std::string> Driver(std::string_view mode)
{
    return {ORVANE_STARTUP_DRIVER, std::string(mode)};
}

void StartUpProgram(benchmark::State& state)
{
    RunWhole(state, Driver("title-screen"), SampleDatabase(), false);
    TargetRatioAtMost(state, 1.15);
}

void StartUpMinimal(benchmark::State& state)
{
    RunWhole(state, {ORVANE_MINIMAL_WINDOW}, {}, false);
}

void StartUpProgramMemory(benchmark::State& state)
{
    RunWhole(state, Driver("title-screen"), SampleDatabase(), true);
    TargetRatioAtMost(state, 1.15);
}

void StartUpMinimalMemory(benchmark::State& state)
{
    RunWhole(state, {ORVANE_MINIMAL_WINDOW}, {}, true);
}

// The driver's own figure: the milliseconds from Enter to the list painted.
void FirstEnter(benchmark::State& state)
{
    for (auto _ : state) {
        const std::optional<Reported> run = RunOnce(Driver("enter"), SampleDatabase());
        if (!run) {
            state.SkipWithError("the main window did not show its catalogue");
            return;
        }
        state.SetIterationTime(run->milliseconds / 1000.0);
    }
    TargetTimeAtMost(state, 0.012);
}

void CatalogueMemory(benchmark::State& state)
{
    RunWhole(state, Driver("enter"), BenchDatabase(kLargeCatalogue), true);
    TargetRatioAtMost(state, 1.10);
}

void IndexBytes(benchmark::State& state)
{
    const auto root = BenchDatabase(kLargeCatalogue);
    double megabytes = 0;
    for (auto _ : state) {
        std::uintmax_t bytes = 0;
        for (const database::Collection& collection : database::kCollections) {
            bytes += FileBytes(root / collection.indexPath);
        }
        megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    }
    if (megabytes <= 0) {
        state.SkipWithError("no database; run orvane-bigdb (make bench does)");
    }
    state.counters["measured_memory"] = megabytes;
}

} // namespace

void RegisterStartupBenchmarks()
{
    const auto add = [](std::string name, void (*run)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name.c_str(), run)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    };
    add(FigureName(kStartupRow, "orvane"), StartUpProgram);
    add(BaselineName(kStartupRow, "minimal Qt window"), StartUpMinimal);
    add(FigureName(kStartupMemoryRow, "orvane"), StartUpProgramMemory);
    add(BaselineName(kStartupMemoryRow, "minimal Qt window"), StartUpMinimalMemory);
    benchmark::RegisterBenchmark(FigureName(kFirstEnterRow, "Enter to List1 painted").c_str(),
                                 FirstEnter)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    add(FigureName(kCatalogueMemoryRow, "orvane, whole process"), CatalogueMemory)->Iterations(1);
    add(BaselineName(kCatalogueMemoryRow, "index files"), IndexBytes);
}

} // namespace orvane::bench

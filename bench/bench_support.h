#pragma once

#include "database/collections.h"
#include "database/solve_loader.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::bench
{

// Benchmark names pair each figure with the baseline it is read against: "ROW | SUBJECT" for
// the figure, "ROW | vs SUBJECT" for its baseline. The report puts both on one line of its table.
std::string FigureName(std::string_view row, std::string_view subject);
std::string BaselineName(std::string_view row, std::string_view subject);

// Targets the report checks a figure against, as counters of the figure's benchmark.
void TargetRatioAtLeast(benchmark::State& state, double ratio);     // figure / baseline, throughput
void TargetRatioAtMost(benchmark::State& state, double ratio);      // figure / baseline, time
void TargetTimeAtMost(benchmark::State& state, double seconds);     // the figure's own time
void TargetMemoryAtMost(benchmark::State& state, double megabytes); // its peak memory

// The most memory the process has held at once (resident), in megabytes; ResetPeakMemory starts
// the count again from what it holds now. ReportPeakMemory puts it beside the figure.
void ResetPeakMemory();
double PeakMemoryMegabytes();
void ReportPeakMemory(benchmark::State& state);

// A generated database under the benchmark data folder (ORVANE_BENCH_DATA overrides where that
// is); the folder holds db/.
std::filesystem::path BenchDatabase(std::string_view name);

// The line of a collection's index at a 0-based position, without its line end; the positions
// past the end select the last line. Empty when the index cannot be read.
std::string IndexLineAt(const std::filesystem::path& root, database::CollectionId collection,
                        std::int64_t position);
// How many lines a collection's index has.
std::int64_t IndexLineCount(const std::filesystem::path& root, database::CollectionId collection);

// A viewer that keeps the text it is given and does nothing else.
class KeepingViewer final : public database::ViewerSink
{
public:
    void ShowProgress() override {}
    void SetProgress(double value) override { benchmark::DoNotOptimize(value); }
    std::string GetText() const override { return text; }
    bool ReplaceText(std::string_view newText) override
    {
        text.assign(newText);
        return true;
    }

    std::string text;
};

// How a program is run: its current directory (this one when empty), the file its output goes to
// (a real file, truncated first: a tool that finds its output is /dev/null may stop at the first
// result, which would not be the same work), and what the environment holds besides LC_ALL=C.
struct ProcessOptions {
    std::filesystem::path workDir;
    std::filesystem::path output;
    std::vector<std::string> environment;
};

// Runs a program to its end, as a shell would start it but without one: `args[0]` is the
// program's path. Without an output file in `options` its output is thrown away. The environment
// holds LC_ALL=C, so tools that read text do so byte by byte, and what `options` adds. Returns the
// exit status, or -1 when it could not be started or did not exit normally.
int RunProcess(const std::vector<std::string>& args, const ProcessOptions& options = {});

// A file for a benchmarked program's output, in the build tree beside the generated databases.
std::filesystem::path OutputFile(std::string_view name);

// The titles of `collections` of the database at `root`, one a line in the order of their index
// files, in the file `name` beside its db/ folder: written once, and again when an index is newer.
// Empty when an index cannot be read.
std::filesystem::path TitlesFile(const std::filesystem::path& root,
                                 const std::vector<database::CollectionId>& collections,
                                 std::string_view name);

// The size of a file in bytes; 0 when it cannot be read.
std::uintmax_t FileBytes(const std::filesystem::path& path);

// CPU time, user and system, of the child processes that have ended so far, in seconds.
double ChildCpuSeconds();
// Records the CPU time the child processes took since `since` (from ChildCpuSeconds), per
// iteration, so that the report can set it beside the figure's own CPU time: the clock on the
// wall is the figure, but on a busy machine CPU time tells the code's cost from the waiting.
void CountChildCpu(benchmark::State& state, double since);

} // namespace orvane::bench

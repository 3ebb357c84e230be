// orvane-db grep over the 722-title sample database, as a whole process, for a rare word and for a
// common one. Beside it: GNU grep over the same solves unpacked into a source folder (one text file
// per title), reading bytes as they are with letter case ignored, numbering the lines it finds
// (`grep -r -i -F -n`): the same search as a general tool does it over the plain text, where
// orvane-db also reads both indexes and descrambles every block. Both write what they find to a
// real file.

#include "bench_support.h"

#include <array>

namespace orvane::bench
{
namespace
{

#if defined(ORVANE_DB_TOOL) && defined(ORVANE_SAMPLE_ROOT)

struct GrepCase {
    std::string_view row;
    std::string_view word;
    double targetRatio; // of grep's time
};
// "saltmere" stands in 14 of the 722 solves; "the" in nearly every line of every one.
constexpr std::array<GrepCase, 2> kGreps{{
    {"orvane-db grep, rare word, 722-title sample", "saltmere", 0.5},
    {"orvane-db grep, common word, 722-title sample", "the", 1.0},
}};

// The sample's solves as a source folder, unpacked once per run of the benchmarks.
const std::filesystem::path& SampleSource()
{
    static const std::filesystem::path source = [] {
        const std::filesystem::path folder = OutputFile("sample-source");
        std::filesystem::remove_all(folder);
        const ProcessOptions options{
            .workDir = ORVANE_SAMPLE_ROOT, .output = {}, .environment = {}};
        RunProcess({ORVANE_DB_TOOL, "unpack", folder.string()}, options);
        return folder;
    }();
    return source;
}

void Timed(benchmark::State& state, const std::vector<std::string>& args,
           const ProcessOptions& options)
{
    if (RunProcess(args, options) != 0) {
        state.SkipWithError("the search finds nothing");
        return;
    }
    const double since = ChildCpuSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunProcess(args, options));
    }
    CountChildCpu(state, since);
}

void OrvaneGrep(benchmark::State& state, const GrepCase& grep)
{
    const ProcessOptions options{.workDir = ORVANE_SAMPLE_ROOT,
                                 .output = OutputFile("orvane-db-grep.txt"),
                                 .environment = {}};
    Timed(state, {ORVANE_DB_TOOL, "grep", std::string(grep.word)}, options);
    TargetRatioAtMost(state, grep.targetRatio);
}

void PlainGrep(benchmark::State& state, const GrepCase& grep)
{
    const ProcessOptions options{
        .workDir = {}, .output = OutputFile("grep-r.txt"), .environment = {}};
    Timed(state,
          {ORVANE_GREP, "-r", "-i", "-F", "-n", "-e", std::string(grep.word),
           SampleSource().string()},
          options);
}

[[maybe_unused]] const bool registered = [] {
    for (const GrepCase& grep : kGreps) {
        benchmark::RegisterBenchmark(FigureName(grep.row, "orvane-db grep").c_str(),
                                     [&grep](benchmark::State& s) { OrvaneGrep(s, grep); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(BaselineName(grep.row, "grep -r -i -F -n").c_str(),
                                     [&grep](benchmark::State& s) { PlainGrep(s, grep); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

#endif

} // namespace
} // namespace orvane::bench

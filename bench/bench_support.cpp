/*
 * Helpers shared by the benchmark files: they name each figure and its baseline, attach target and
 * measurement counters for the report, and find the generated databases and output files. They
 * also read index files line by line and run outside programs with chosen output, directory and
 * environment. Child CPU time is read before and after the timed loop, and RunProcess waits for
 * each child so that its time is counted.
 */
#include "bench_support.h"

#include "database/index_reader.h"
#include "database/index_record.h"
#include "process_peak.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace orvane::bench
{

std::string FigureName(std::string_view row, std::string_view subject)
{
    // For example, row "Grep" and subject "orvane-db" give "Grep | orvane-db".
    return std::string(row) + " | " + std::string(subject);
}

std::string BaselineName(std::string_view row, std::string_view subject)
{
    // The same row and subject give "Grep | vs orvane-db", which the report pairs with the
    // FigureName line.
    return std::string(row) + " | vs " + std::string(subject);
}

void TargetRatioAtLeast(benchmark::State& state, double ratio)
{
    // The counter names are the keys the report looks up, so they must not change on one side
    // only.
    state.counters["target_ratio_min"] = ratio;
}

void TargetRatioAtMost(benchmark::State& state, double ratio)
{
    state.counters["target_ratio_max"] = ratio;
}

void TargetTimeAtMost(benchmark::State& state, double seconds)
{
    state.counters["target_time_max"] = seconds;
}

void TargetMemoryAtMost(benchmark::State& state, double megabytes)
{
    state.counters["target_memory_max"] = megabytes;
}

void ResetPeakMemory()
{
    // Writing 5 sets the peak back to the present size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMemoryMegabytes()
{
    return OwnPeakMegabytes();
}

void ReportPeakMemory(benchmark::State& state)
{
    state.counters["peak_memory"] = PeakMemoryMegabytes();
}

std::filesystem::path BenchDatabase(std::string_view name)
{
    // The environment is read on every call, so a variable set while running takes effect. Without
    // it, the build-time ORVANE_BENCH_DATA path is used.
    const char* overridden = std::getenv("ORVANE_BENCH_DATA");
    const std::filesystem::path base = overridden != nullptr ? overridden : ORVANE_BENCH_DATA;
    return base / std::string(name);
}

std::string IndexLineAt(const std::filesystem::path& root, database::CollectionId collection,
                        std::int64_t position)
{
    database::IndexLineReader index;
    if (!index.Open(root / database::CollectionFor(collection).indexPath)) {
        return {};
    }
    std::string found;
    std::int64_t at = 0;
    while (const auto line = index.NextLine()) {
        // The comparison uses the count before the increment, so position 0 is the first line.
        // AtEnd stops at the last line when the position lies beyond it. An index with no lines
        // returns an empty string.
        if (at++ == position || index.AtEnd()) {
            found.assign(*line);
            break;
        }
    }
    return found;
}

std::int64_t IndexLineCount(const std::filesystem::path& root, database::CollectionId collection)
{
    database::IndexLineReader index;
    index.Open(root / database::CollectionFor(collection).indexPath);
    std::int64_t count = 0;
    while (index.NextLine()) {
        ++count;
    }
    return count;
}

int RunProcess(const std::vector<std::string>& args, const ProcessOptions& options)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        // posix_spawn takes char* arrays. These pointers borrow from `args`, which outlives the
        // spawn.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // LC_ALL=C comes first and the caller's entries follow. `envp` points into these strings, so
    // `environment` must not change after it is built.
    std::vector<std::string> environment{"LC_ALL=C"};
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.output.empty()) {
        // Standard output goes to /dev/null or to the given file, created with mode 0644 and
        // truncated. Standard error is always discarded.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!options.workDir.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());
    }
    pid_t child = 0;
    // posix_spawn does not search PATH, so args[0] must be a path. The file actions are applied in
    // the child, so they can be destroyed right after.
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return -1;
    }
    int status = 0;
    // The child is waited for, so it is reaped and its CPU time enters RUSAGE_CHILDREN. A child
    // killed by a signal gives -1.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::filesystem::path OutputFile(std::string_view name)
{
    const std::filesystem::path folder = BenchDatabase("output");
    std::error_code ignored;
    // Failure to create the folder is ignored; writing into it will then fail instead.
    std::filesystem::create_directories(folder, ignored);
    return folder / std::string(name);
}

std::filesystem::path TitlesFile(const std::filesystem::path& root,
                                 const std::vector<database::CollectionId>& collections,
                                 std::string_view name)
{
    const std::filesystem::path file = root / std::string(name);
    std::error_code failed;
    bool current = std::filesystem::exists(file, failed);
    for (const database::CollectionId collection : collections) {
        const auto index = root / database::CollectionFor(collection).indexPath;
        // The file counts as current only if it exists and is at least as new as every index.
        current = current && std::filesystem::last_write_time(file, failed) >=
                                 std::filesystem::last_write_time(index, failed);
    }
    if (current) {
        return file;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const database::CollectionId collection : collections) {
        database::IndexLineReader lines;
        if (!lines.Open(root / database::CollectionFor(collection).indexPath)) {
            return {};
        }
        while (const auto line = lines.NextLine()) {
            out << database::TitleField(*line) << '\n';
        }
    }
    // The stream state tells whether every title was written.
    return out ? file : std::filesystem::path();
}

std::uintmax_t FileBytes(const std::filesystem::path& path)
{
    std::error_code failed;
    const std::uintmax_t bytes = std::filesystem::file_size(path, failed);
    // A missing file and an empty one both give 0.
    return failed ? 0 : bytes;
}

double ChildCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& time) {
        // For example, 1 s and 250000 µs give 1.25.
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void CountChildCpu(benchmark::State& state, double since)
{
    // kAvgIterations divides by the iteration count: 3.0 CPU seconds over 10 iterations shows as
    // 0.3.
    state.counters["child_cpu_time"] =
        benchmark::Counter(ChildCpuSeconds() - since, benchmark::Counter::kAvgIterations);
}

} // namespace orvane::bench

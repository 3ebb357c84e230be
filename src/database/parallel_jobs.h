#pragma once

#include <functional>
#include <span>

namespace orvane::database
{

// Runs the jobs at the same time: the first on the calling thread, each other one on a thread of
// its own (on the calling thread after the first, when the system gives no more threads). Returns
// once every job has ended; an exception a job threw is then thrown here, the earliest job's first.
void RunTogether(std::span<const std::function<void()>> jobs);

// The jobs at the same time as RunTogether does when `together`, else one after the other on the
// calling thread.
void RunJobs(std::span<const std::function<void()>> jobs, bool together);

// How many threads a job that splits its work evenly is given: one for each processor, at most 8.
unsigned WorkerCount();

} // namespace orvane::database

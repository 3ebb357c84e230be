/*
 * Runs a set of callables either at once on threads or in turn on the caller, and picks a thread
 * count for work split evenly.
 */
#include "parallel_jobs.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane::database
{

void RunTogether(std::span<const std::function<void()>> jobs)
{
    // One slot per job, so each thread writes only its own element and needs no lock.
    std::vector<std::exception_ptr> failures(jobs.size());
    const auto run = [&](std::size_t job) {
        try {
            jobs[job]();
        } catch (...) {
            failures[job] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<std::size_t> leftOver; // the jobs no thread could be started for
    for (std::size_t job = 1; job < jobs.size(); ++job) {
        try {
            threads.emplace_back(run, job);
        } catch (const std::system_error&) {
            leftOver.push_back(job);
        }
    }
    if (!jobs.empty()) {
        run(0);
    }
    for (const std::size_t job : leftOver) {
        run(job);
    }
    // All threads are joined before any rethrow, so none still uses `jobs` or `failures` once this
    // returns.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

void RunJobs(std::span<const std::function<void()>> jobs, bool together)
{
    if (together) {
        RunTogether(jobs);
        return;
    }
    for (const std::function<void()>& job : jobs) {
        job();
    }
}

unsigned WorkerCount()
{
    // hardware_concurrency may report 0 when it is unknown; the clamp then gives 1.
    return std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
}

} // namespace orvane::database

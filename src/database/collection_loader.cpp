#include "collection_loader.h"

#include "database_files.h"
#include "index_reader.h"
#include "index_record.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace orvane::database
{
namespace
{

using Indexes = std::array<IndexLineReader, 2>;

// How many of its own lines the calling thread reads between looks at how far the second file
// has come, and how long it waits between looks once its own file is read (it wakes at once when
// the second file is read too).
constexpr std::int64_t kLinesBetweenLooks = 64;
constexpr std::chrono::milliseconds kWaitBetweenLooks{1};

float Progress(std::int64_t count, int scale)
{
    // An index longer than its scale would drive the bar past its range; it stops at 100.
    const double value = static_cast<double>(count) / scale * 100.0;
    return static_cast<float>(std::min(value, 100.0));
}

std::optional<CollectionId> FirstFailed(const Indexes& indexes)
{
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (indexes[i].Failed()) {
            return kCollections[i].id;
        }
    }
    return std::nullopt;
}

void ReadInterleaved(CatalogueSink& sink, Indexes& indexes)
{
    for (std::int64_t count = 0; !indexes[0].AtEnd() || !indexes[1].AtEnd(); ++count) {
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            if (const auto line = indexes[i].NextLine()) {
                const Collection& collection = kCollections[i];
                sink.AddTitle(collection.id, TitleField(*line));
                sink.SetProgress(collection.id, Progress(count, collection.progressScale));
            }
        }
        if (FirstFailed(indexes)) {
            break;
        }
    }
}

// The first file on the calling thread, the second on a thread of its own, both bars set from
// the calling thread. False, having read nothing, when no thread can be had.
bool ReadAtOnce(CatalogueSink& sink, Indexes& indexes)
{
    const Collection& first = kCollections[0];
    const Collection& second = kCollections[1];
    // Set once either file fails, or the calling thread's reading ends in an exception: the
    // other stops at its next line.
    std::atomic<bool> stop{false};
    // The second file's lines read so far, on a cache line of its own: written at every line, it
    // would otherwise take `stop` with it from the calling thread's cache each time.
    alignas(64) std::atomic<std::int64_t> secondLines{0};
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool secondDone = false; // guarded by doneMutex
    std::exception_ptr secondFailure;

    std::thread reader;
    try {
        reader = std::thread([&] {
            std::int64_t count = 0;
            try {
                while (!stop.load(std::memory_order_relaxed)) {
                    const auto line = indexes[1].NextLine();
                    if (!line) {
                        break;
                    }
                    sink.AddTitle(second.id, TitleField(*line));
                    secondLines.store(++count, std::memory_order_relaxed);
                }
            } catch (...) {
                secondFailure = std::current_exception();
                stop.store(true, std::memory_order_relaxed);
            }
            if (indexes[1].Failed()) {
                stop.store(true, std::memory_order_relaxed);
            }
            secondLines.store(count, std::memory_order_relaxed);
            {
                const std::lock_guard lock(doneMutex);
                secondDone = true;
            }
            doneChanged.notify_one();
        });
    } catch (const std::system_error&) {
        return false;
    }

    std::int64_t secondShown = 0;
    const auto showSecond = [&] {
        const std::int64_t lines = secondLines.load(std::memory_order_relaxed);
        if (lines > secondShown) {
            secondShown = lines;
            sink.SetProgress(second.id, Progress(lines - 1, second.progressScale));
        }
    };
    try {
        for (std::int64_t count = 0; !stop.load(std::memory_order_relaxed); ++count) {
            const auto line = indexes[0].NextLine();
            if (!line) {
                break;
            }
            sink.AddTitle(first.id, TitleField(*line));
            sink.SetProgress(first.id, Progress(count, first.progressScale));
            if ((count + 1) % kLinesBetweenLooks == 0) {
                showSecond();
            }
        }
        if (indexes[0].Failed()) {
            stop.store(true, std::memory_order_relaxed);
        }
        // The second bar goes on moving until its file is read too.
        for (;;) {
            showSecond();
            std::unique_lock lock(doneMutex);
            if (doneChanged.wait_for(lock, kWaitBetweenLooks, [&] { return secondDone; })) {
                break;
            }
        }
    } catch (...) {
        stop.store(true, std::memory_order_relaxed);
        reader.join();
        throw;
    }
    reader.join();
    if (secondFailure) {
        std::rethrow_exception(secondFailure);
    }
    showSecond();
    return true;
}

} // namespace

std::optional<CollectionId> LoadCollections(CatalogueSink& sink, const std::filesystem::path& root)
{
    const DatabaseFolder folder(root);
    Indexes indexes;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        indexes[i].Open(folder, FileNameOf(kCollections[i].indexPath));
        sink.ExpectIndexBytes(kCollections[i].id, indexes[i].FileBytes());
    }
    if (!sink.TakesCollectionsAtOnce() || !ReadAtOnce(sink, indexes)) {
        ReadInterleaved(sink, indexes);
    }
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (indexes[i].Failed()) {
            sink.ReadFailed(kCollections[i].id, std::string(FileNameOf(kCollections[i].indexPath)) +
                                                    ": " + indexes[i].Reason());
            break;
        }
    }
    return FirstFailed(indexes);
}

} // namespace orvane::database

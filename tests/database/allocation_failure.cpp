/*
 * Replaces the program's global operator new and delete so that a test can make large allocations
 * fail or stall. Every allocation passes through Allocate, which counts the call, may block in
 * WaitIfHeld, returns null when Fails says so, and otherwise takes memory from malloc.
 * AllocationFailure and AllocationHold only set the shared atomic thresholds and the thread to
 * spare; a threshold of kNoLimit turns each off. A held thread waits on holdChanged until Release
 * or a watchdog sets released, and the hold's destructor waits until every held thread has left.
 */
#include "allocation_failure.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

namespace orvane::testing
{
namespace
{

constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
std::atomic<std::size_t> failFrom{kNoLimit};
std::atomic<bool> elsewhereOnly{false};
std::atomic<std::thread::id> spared{};

// The hold, its state guarded by holdLock.
std::atomic<std::size_t> holdFrom{kNoLimit};
std::mutex holdLock;
std::condition_variable holdChanged;
bool released = true;
int holding = 0;
unsigned holds = 0; // how many holds were made: a watchdog releases its own alone

void WaitIfHeld(std::size_t bytes)
{
    if (bytes < holdFrom.load(std::memory_order_relaxed) ||
        std::this_thread::get_id() == spared.load(std::memory_order_relaxed)) {
        return;
    }
    // holding counts the threads now inside the wait; the first notify wakes WaitUntilHolding, and
    // the one after the wait lets the destructor see the count fall to zero.
    std::unique_lock lock(holdLock);
    ++holding;
    holdChanged.notify_all();
    holdChanged.wait(lock, [] { return released; });
    --holding;
    holdChanged.notify_all();
}

bool Fails(std::size_t bytes)
{
    return bytes >= failFrom.load(std::memory_order_relaxed) &&
           (!elsewhereOnly.load(std::memory_order_relaxed) ||
            std::this_thread::get_id() != spared.load(std::memory_order_relaxed));
}

std::atomic<unsigned> replacedCalls{0};

void* Allocate(std::size_t bytes)
{
    replacedCalls.fetch_add(1, std::memory_order_relaxed);
    WaitIfHeld(bytes);
    if (Fails(bytes)) {
        return nullptr;
    }
    // malloc(0) may return null, which would read as a failure here, so a zero-byte request takes
    // one byte.
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void* AllocateOrThrow(std::size_t bytes)
{
    void* memory = Allocate(bytes);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace

AllocationFailure::AllocationFailure(std::size_t bytes, Threads threads)
{
    spared = std::this_thread::get_id();
    elsewhereOnly = threads == Threads::Elsewhere;
    // The threshold is set last so that the thread to spare and the Elsewhere choice are in place
    // before any allocation can fail.
    failFrom = bytes;
}

bool AllocationFailure::Possible()
{
    const unsigned before = replacedCalls.load();
    // The volatile pointer keeps this new and delete pair from being optimized away; if the count
    // moved, the call came through Allocate.
    void* volatile probe = ::operator new(1);
    ::operator delete(probe);
    return replacedCalls.load() != before;
}

AllocationFailure::~AllocationFailure()
{
    failFrom = kNoLimit;
}

AllocationHold::AllocationHold(std::size_t bytes, int watchdogSeconds)
{
    spared = std::this_thread::get_id();
    unsigned hold = 0;
    {
        const std::scoped_lock lock(holdLock);
        released = false;
        hold = ++holds;
    }
    holdFrom = bytes;
    std::thread([watchdogSeconds, hold] {
        std::unique_lock lock(holdLock);
        holdChanged.wait_for(lock, std::chrono::seconds(watchdogSeconds),
                             [hold] { return released || holds != hold; });
        if (holds == hold) {
            released = true;
            holdChanged.notify_all();
        }
    }).detach();
}

AllocationHold::~AllocationHold()
{
    Release();
    std::unique_lock lock(holdLock);
    holdChanged.wait(lock, [] { return holding == 0; });
}

bool AllocationHold::WaitUntilHolding()
{
    std::unique_lock lock(holdLock);
    return holdChanged.wait_for(lock, std::chrono::seconds(10), [] { return holding > 0; });
}

bool AllocationHold::Holding() const
{
    const std::scoped_lock lock(holdLock);
    return holding > 0;
}

void AllocationHold::Release()
{
    // Clearing holdFrom first lets allocations that arrive from now on pass without waiting;
    // setting released then frees those already waiting.
    holdFrom = kNoLimit;
    const std::scoped_lock lock(holdLock);
    released = true;
    holdChanged.notify_all();
}

} // namespace orvane::testing

// NOLINTBEGIN(misc-new-delete-overloads): the aligned forms keep the library's own pair.
void* operator new(std::size_t bytes)
{
    return orvane::testing::AllocateOrThrow(bytes);
}
void* operator new[](std::size_t bytes)
{
    return orvane::testing::AllocateOrThrow(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t& /*unused*/) noexcept
{
    return orvane::testing::Allocate(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t& /*unused*/) noexcept
{
    return orvane::testing::Allocate(bytes);
}
void operator delete(void* memory) noexcept
{
    // Every allocation here comes from malloc, so each form of delete frees with free.
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t /*bytes*/) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t /*bytes*/) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t& /*unused*/) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t& /*unused*/) noexcept
{
    std::free(memory);
}
// NOLINTEND(misc-new-delete-overloads)

#pragma once

#include <cstddef>

namespace orvane::testing
{

// While it lives, every allocation through operator new of `bytes` or more fails with
// std::bad_alloc, as when the system gives no more memory: on every thread, or with `elsewhere`
// only on threads other than the one that made it (a window's search thread, say, while the
// window's own thread goes on painting). The test program's operator new and delete are replaced
// to do so; they allocate with malloc() otherwise.
class AllocationFailure final
{
public:
    enum class Threads { All, Elsewhere };
    explicit AllocationFailure(std::size_t bytes, Threads threads = Threads::All);
    // Whether the program's operator new is the one replaced here: under a memory checker that
    // brings its own, allocations cannot be made to fail.
    static bool Possible();
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
};

// While it lives, an allocation through operator new of `bytes` or more made on a thread other
// than the one that made it waits until Release(): a search's thread held at a step of its own,
// while the test acts. After `watchdog` seconds it is released anyway, so that a program that
// waits for the thread held does not wait for ever.
class AllocationHold final
{
public:
    explicit AllocationHold(std::size_t bytes, int watchdogSeconds = 10);
    ~AllocationHold();
    AllocationHold(const AllocationHold&) = delete;
    AllocationHold& operator=(const AllocationHold&) = delete;

    // Waits until a thread is held (at most the watchdog's time); whether one is.
    bool WaitUntilHolding();
    // Whether a thread is held now.
    bool Holding() const;
    void Release();
};

} // namespace orvane::testing

#pragma once

#include <cstddef>
#include <new>

namespace orvane::catalogue
{

// Memory for the large arrays of a catalogue: one of a million titles holds some 60 MB,
// all of it written once as the catalogue loads. Every page of fresh memory costs the system a
// fault when it is first written, and on some machines (virtual ones above all) the faults of
// 4 KiB pages take longer than everything else the load does; so a request of a few megabytes or
// more is made in whole huge pages, where the system offers them (on Linux, when transparent huge
// pages may be asked for). Smaller requests are ordinary allocations.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory) noexcept;
// Gives back to the system the whole pages within `bytes` bytes from `memory` on, whose contents
// are no longer needed: they cost nothing until written again, and then come back cleared. A huge
// page only partly written is held whole; this gives back the part not written.
void ReleaseUnused(void* memory, std::size_t bytes) noexcept;

// An allocator for std::vector that takes its memory from AllocateLarge.
template <typename T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (void* memory = AllocateLarge(count * sizeof(T))) {
            return static_cast<T*>(memory);
        }
        throw std::bad_alloc();
    }
    void deallocate(T* memory, std::size_t) noexcept { FreeLarge(memory); }

    template <typename U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

} // namespace orvane::catalogue

#include "platform/large_memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace orvane::platform
{

namespace
{

// The size of a huge page on the processors the program runs on, and the least request worth one.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

} // namespace

void* AllocateLarge(std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage) {
        // Whole huge pages, aligned to one, so that the system can give every part of it as one.
        const std::size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* const memory = std::aligned_alloc(kHugePage, size);
        if (memory != nullptr)
            madvise(memory, size, MADV_HUGEPAGE); // advice only: without it the pages are small
        return memory;
    }
#endif
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void FreeLarge(void* memory) noexcept
{
    std::free(memory);
}

void ReleaseUnused(void* memory, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t begin = (from + page - 1) / page * page;
    const std::uintptr_t end = (from + bytes) / page * page;
    if (memory != nullptr && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
    static_cast<void>(memory);
    static_cast<void>(bytes);
#endif
}

} // namespace orvane::platform

#include "platform/large_memory.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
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

} // namespace orvane::platform

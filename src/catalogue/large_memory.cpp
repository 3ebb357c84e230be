#include "catalogue/large_memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace orvane::catalogue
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
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (memory == nullptr)
        return;
    // From the first page boundary on, whole pages only.
    const std::size_t skip = (page - reinterpret_cast<std::uintptr_t>(memory) % page) % page;
    if (bytes <= skip)
        return;
    const std::size_t length = (bytes - skip) / page * page;
    if (length > 0)
        madvise(static_cast<char*>(memory) + skip, length, MADV_DONTNEED);
#else
    static_cast<void>(memory);
    static_cast<void>(bytes);
#endif
}

} // namespace orvane::catalogue

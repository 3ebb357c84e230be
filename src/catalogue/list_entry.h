#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::catalogue
{

// One entry of a catalogue, its characters kept elsewhere: as Windows-1252 bytes, one byte to one
// character, when the code page holds every character of it (the titles of the catalogues always
// are), or else as UTF-16. Made by OfBytes or OfUnits, which keep the number of arrival within
// its 31 bits.
struct ListEntry {
    const void* text;
    std::uint32_t length;       // in characters
    std::uint32_t arrival : 31; // the entry's number in order of arrival
    std::uint32_t wide : 1;     // UTF-16 rather than bytes

    // The most entries a catalogue numbers apart.
    static constexpr std::uint32_t kMostArrivals = std::uint32_t{1} << 31;

    static ListEntry OfBytes(const void* bytes, std::uint32_t length, std::size_t arrival)
    {
        return {bytes, length, Arrival(arrival) & kArrivalBits, 0};
    }
    static ListEntry OfUnits(const char16_t* units, std::uint32_t length, std::size_t arrival)
    {
        return {units, length, Arrival(arrival) & kArrivalBits, 1};
    }

    const unsigned char* Bytes() const { return static_cast<const unsigned char*>(text); }
    const char16_t* Units() const { return static_cast<const char16_t*>(text); }
    // The bytes its characters take.
    std::size_t Size() const { return wide ? std::size_t{length} * sizeof(char16_t) : length; }

private:
    static constexpr std::uint32_t kArrivalBits = kMostArrivals - 1;

    static std::uint32_t Arrival(std::size_t arrival)
    {
        assert(arrival < kMostArrivals);
        return static_cast<std::uint32_t>(arrival);
    }
};

// A stretch of memory holding texts of entries kept as bytes, one after another.
using TextRun = std::span<const unsigned char>;

// How many entries ahead a pass over entries in an order other than that of their texts in memory
// asks for the texts it is about to read.
inline constexpr std::size_t kReadAhead = 16;

// Asks for the memory at `address` to be brought into the cache, without waiting for it.
inline void Prefetch(const void* address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    static_cast<void>(address);
#endif
}

// The same for an entry's text from character `from` on.
inline void PrefetchText(const ListEntry& entry, std::size_t from = 0)
{
    Prefetch(entry.wide ? static_cast<const void*>(entry.Units() + from)
                        : static_cast<const void*>(entry.Bytes() + from));
}

} // namespace orvane::catalogue

#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::catalogue
{

// One entry of a catalogue, in 8 bytes: where its characters lie in the memory that holds the
// catalogue's texts (EntryTexts), as an offset from its start, and how many there are. They are
// kept as Windows-1252 bytes, one byte to one character, when the code page holds every character
// of the text (the titles of the catalogues always are), or else as UTF-16. Texts are laid out in
// order of arrival, each at an offset of its own, so that the offsets tell the entries apart and
// give their order of arrival.
struct ListEntry {
    std::uint32_t offset;      // of its text, in bytes
    std::uint32_t length : 31; // in characters
    std::uint32_t wide : 1;    // UTF-16 rather than bytes

    // The longest text an entry holds, in characters.
    static constexpr std::size_t kMostCharacters = (std::size_t{1} << 31) - 1;

    static ListEntry OfBytes(std::size_t offset, std::size_t length)
    {
        return {Offset(offset), Length(length) & kLengthBits, 0};
    }
    static ListEntry OfUnits(std::size_t offset, std::size_t length)
    {
        return {Offset(offset), Length(length) & kLengthBits, 1};
    }

    // The bytes its characters take.
    std::size_t Size() const { return wide ? std::size_t{length} * sizeof(char16_t) : length; }

private:
    static constexpr std::uint32_t kLengthBits = kMostCharacters;

    static std::uint32_t Offset(std::size_t offset)
    {
        assert(offset <= UINT32_MAX);
        return static_cast<std::uint32_t>(offset);
    }
    static std::uint32_t Length(std::size_t length)
    {
        assert(length <= kMostCharacters);
        return static_cast<std::uint32_t>(length);
    }
};
static_assert(sizeof(ListEntry) == 8);

// The memory that holds the texts of a catalogue's entries.
class EntryTexts final
{
public:
    explicit EntryTexts(const unsigned char* base) : base_(base) {}

    const unsigned char* Base() const { return base_; }
    const void* Of(const ListEntry& entry) const { return base_ + entry.offset; }
    const unsigned char* Bytes(const ListEntry& entry) const { return base_ + entry.offset; }
    const char16_t* Units(const ListEntry& entry) const
    {
        return reinterpret_cast<const char16_t*>(base_ + entry.offset);
    }

private:
    const unsigned char* base_;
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
inline void PrefetchText(const EntryTexts& texts, const ListEntry& entry, std::size_t from = 0)
{
    Prefetch(texts.Bytes(entry) + (entry.wide ? from * sizeof(char16_t) : from));
}

} // namespace orvane::catalogue

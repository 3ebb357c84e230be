#pragma once

// The texts of entries read as the sort reads them (list_order.h): character by character as
// their SortKey, compared from a depth the texts are known to agree to, and five characters at a
// time as one number, a chunk, whose order as a number is the order of the texts it begins.

#include "catalogue/ascii_words.h"
#include "catalogue/list_entry.h"
#include "catalogue/list_order.h"
#include "catalogue/sort_slots.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace orvane::catalogue::sorting
{

// Characters compared at once while sorting, a byte each in the top bits of a slot (sort_slots.h).
inline constexpr std::size_t kChunkCharacters = 5;
// In a chunk, a sort key that may need more than a byte: it ends the chunk.
inline constexpr std::uint64_t kBeyondByte = 0xFF;

// Reads the characters of entries as their SortKey.
class SortKeyReader final
{
public:
    explicit SortKeyReader(EntryTexts texts) : texts_(texts), bytes_(ByteSortKeys()) {}

    std::uint32_t At(const ListEntry& entry, std::size_t i) const
    {
        return entry.wide ? SortKey(texts_.Units(entry)[i]) : bytes_[texts_.Bytes(entry)[i]];
    }
    // The text of an entry kept as bytes.
    const unsigned char* Bytes(const ListEntry& entry) const { return texts_.Bytes(entry); }

private:
    EntryTexts texts_;
    const std::array<unsigned char, 256>& bytes_;
};

// The order of two texts known to agree before `depth`: below 0 when `a` comes first, 0 when they
// are equal, above 0 when `b` comes first.
inline int FoldedCompareFrom(const SortKeyReader& keys, const ListEntry& a, const ListEntry& b,
                             std::size_t depth)
{
    const std::size_t common = std::min(a.length, b.length);
    std::size_t i = depth;
    if (!a.wide && !b.wide) {
        // Eight characters at a time while both are ASCII, whose keys are their folded bytes.
        const unsigned char* const x = keys.Bytes(a);
        const unsigned char* const y = keys.Bytes(b);
        for (; i + 8 <= common; i += 8) {
            const std::uint64_t wordX = ascii_words::Load(x + i, 8);
            const std::uint64_t wordY = ascii_words::Load(y + i, 8);
            if (!ascii_words::IsAscii(wordX | wordY))
                break;
            const std::uint64_t foldedX = ascii_words::FoldAscii(wordX);
            const std::uint64_t foldedY = ascii_words::FoldAscii(wordY);
            if (foldedX != foldedY) {
                return ascii_words::FirstByteHighest(foldedX) <
                               ascii_words::FirstByteHighest(foldedY)
                           ? -1
                           : 1;
            }
        }
    }
    for (; i < common; ++i) {
        const std::uint32_t x = keys.At(a, i);
        const std::uint32_t y = keys.At(b, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
}

// FoldedLess for texts known to agree before `depth`.
inline bool FoldedLessFrom(const SortKeyReader& keys, const ListEntry& a, const ListEntry& b,
                           std::size_t depth)
{
    return FoldedCompareFrom(keys, a, b, depth) < 0;
}

// The sort keys of the five characters (or the `characters` first) from `depth` on, a byte each,
// the first in the highest bits, 0 past the end and in the bits below the five bytes: numbers in
// the order of the texts they begin. A key of 0xFF or more is written as 0xFF and ends the chunk
// with zeros. Texts with equal chunks
// agree on those characters unless the chunk's last byte is 0 (the texts end, or hold a character
// 0) or 0xFF; then only the texts themselves settle their order.
inline std::uint64_t ChunkAt(const SortKeyReader& keys, const ListEntry& entry, std::size_t depth,
                             std::size_t characters = kChunkCharacters)
{
    const std::size_t end = std::min<std::size_t>(entry.length, depth + characters);
    if (end <= depth)
        return 0;
    if (!entry.wide) {
        // ASCII characters as one word: folded, the first byte moved to the highest bits.
        const std::size_t count = end - depth;
        const std::uint64_t word = ascii_words::Load(keys.Bytes(entry) + depth, count);
        if (ascii_words::IsAscii(word))
            return ascii_words::FirstByteHighest(ascii_words::FoldAscii(word));
    }
    std::uint64_t chunk = 0;
    std::size_t i = depth;
    for (; i < end; ++i) {
        const std::uint32_t c = keys.At(entry, i);
        if (c >= kBeyondByte) {
            chunk = (chunk << 8) | kBeyondByte;
            ++i;
            break;
        }
        chunk = (chunk << 8) | c;
    }
    // Shifted so that the first character read is in the highest bits (a shift by the whole width
    // would be undefined: a text with nothing left gives 0).
    const std::size_t read = i - depth;
    return read == 0 ? 0 : chunk << (8 * (kChunkBytes - read));
}

inline bool NeedsTexts(std::uint64_t chunk)
{
    const std::uint64_t last = chunk >> (8 * (kChunkBytes - kChunkCharacters)) & 0xFF;
    return last == 0 || last == kBeyondByte;
}

} // namespace orvane::catalogue::sorting

#pragma once

// Eight bytes of text at a time, for the sort's hot paths (SWAR: SIMD within a register). Most
// titles are plain ASCII, whose sort keys are the bytes themselves with the capitals A to Z folded
// to small letters; a word of eight such bytes is folded with a few arithmetic operations on the
// whole word rather than by a table lookup per byte. A word holding any byte of 0x80 or above is
// left to the per-byte path, which knows the code page's other letters.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvane::catalogue::ascii_words
{

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = kOnes * 0x80;

static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");

// The bytes of a `Number` from `bytes` as one, the first in its lowest bits.
template <typename Number> Number LoadFixed(const unsigned char* bytes)
{
    Number number;
    std::memcpy(&number, bytes, sizeof number);
    return number;
}

// The `count` bytes from `bytes` (at most 8) as a word, the first in its lowest bits, the rest 0.
// Read as two loads of a fixed size that may overlap, never past the last byte: a copy of a
// length known only at run time would be a call.
inline std::uint64_t Load(const unsigned char* bytes, std::size_t count)
{
    if (count >= 4) {
        if (count == 8)
            return LoadFixed<std::uint64_t>(bytes);
        const std::uint64_t first = LoadFixed<std::uint32_t>(bytes);
        const std::uint64_t last = LoadFixed<std::uint32_t>(bytes + count - 4);
        return first | last << (8 * (count - 4));
    }
    if (count >= 2) {
        const std::uint64_t first = LoadFixed<std::uint16_t>(bytes);
        const std::uint64_t last = LoadFixed<std::uint16_t>(bytes + count - 2);
        return first | last << (8 * (count - 2));
    }
    return count == 1 ? bytes[0] : 0;
}

// True when no byte of the word is 0x80 or above.
inline bool IsAscii(std::uint64_t word)
{
    return (word & kHighBits) == 0;
}

// An ASCII word with each capital A to Z made its small letter. Each byte is below 0x80, so
// adding less than 0x80 to it never carries into the next byte: the high bit of a byte of
// `word + (0x80 - 'A')` is set when the byte is 'A' or above, that of `word + (0x80 - 'Z' - 1)`
// when it is above 'Z'.
inline std::uint64_t FoldAscii(std::uint64_t word)
{
    const std::uint64_t fromA = word + kOnes * (0x80 - 'A');
    const std::uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t capitals = fromA & ~pastZ & kHighBits;
    return word | (capitals >> 2); // 0x80 >> 2 is 0x20, small minus capital
}

// The word with its first byte in its highest bits and its last in its lowest: words then
// compare as numbers in the order of the texts.
inline std::uint64_t FirstByteHighest(std::uint64_t word)
{
    return __builtin_bswap64(word);
}

} // namespace orvane::catalogue::ascii_words

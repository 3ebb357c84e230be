#include "catalogue/key_pair_search.h"

#include "database/vector_clones.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace orvane::catalogue
{

namespace
{

constexpr std::size_t kLanes = kKeyPairStep;
using Lanes = unsigned char __attribute__((vector_size(kLanes)));

// The top bits of the eight bytes of `word`, each 0x00 or 0xFF, as the eight low bits of a
// number, the first byte's lowest: the multiplication gathers them into the top byte.
inline std::uint32_t ByteMask(std::uint64_t word)
{
    return static_cast<std::uint32_t>(((word & 0x8080808080808080u) * 0x0002040810204081u) >> 56);
}

} // namespace

ORVANE_VECTOR_CLONES std::size_t KeyPairPlaces(const unsigned char* bytes, std::size_t& at,
                                               std::size_t stop, std::size_t end, KeyPair keys,
                                               std::size_t* places, std::size_t room)
{
    assert(at >= stop || stop < end);
    assert(room >= kLanes);
    const unsigned char caseBit = 0x20;
    std::size_t found = 0;
    // kLanes places a step, with the byte after the last of them: every byte read lies before
    // `end`. Places found at or after `stop` are left out.
    for (; at < stop && end - at > kLanes && room - found >= kLanes; at += kLanes) {
        Lanes here;
        Lanes next;
        std::memcpy(&here, bytes + at, sizeof here);
        std::memcpy(&next, bytes + at + 1, sizeof next);
        const auto hit = ((here | caseBit) == keys[0]) & ((next | caseBit) == keys[1]);
        std::uint64_t words[kLanes / sizeof(std::uint64_t)];
        std::memcpy(words, &hit, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) == 0)
            continue;
        std::uint32_t mask = 0;
        for (std::size_t word = 0; word < std::size(words); ++word)
            mask |= ByteMask(words[word]) << (8 * word);
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(mask));
            if (place >= stop)
                break;
            places[found++] = place;
        }
    }
    if (room - found < kLanes)
        return found;
    for (; at < stop && found < room; ++at) {
        if ((bytes[at] | caseBit) == keys[0] && (bytes[at + 1] | caseBit) == keys[1])
            places[found++] = at;
    }
    return found;
}

} // namespace orvane::catalogue

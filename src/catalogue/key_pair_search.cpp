#include "catalogue/key_pair_search.h"

#include "database/vector_clones.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace orvane::catalogue
{

namespace
{

constexpr std::size_t kLanes = 32;
using Lanes = unsigned char __attribute__((vector_size(kLanes)));

} // namespace

ORVANE_VECTOR_CLONES std::size_t NextKeyPair(const unsigned char* bytes, std::size_t from,
                                             std::size_t stop, std::size_t end, KeyPair keys)
{
    assert(from >= stop || stop < end);
    const unsigned char caseBit = 0x20;
    std::size_t at = from;
    // kLanes places a step, with the byte after the last of them: every byte read lies before
    // `end`.
    for (; at < stop && end - at > kLanes; at += kLanes) {
        Lanes here;
        Lanes next;
        std::memcpy(&here, bytes + at, sizeof here);
        std::memcpy(&next, bytes + at + 1, sizeof next);
        const auto hit = ((here | caseBit) == keys[0]) & ((next | caseBit) == keys[1]);
        // Tested eight lanes at a time; the first lane found is then looked for among its eight.
        std::uint64_t words[kLanes / sizeof(std::uint64_t)];
        std::memcpy(words, &hit, sizeof words);
        for (std::size_t word = 0; word < std::size(words); ++word) {
            if (words[word] == 0)
                continue;
            std::size_t lane = word * sizeof(std::uint64_t);
            while (hit[lane] == 0)
                ++lane;
            return std::min(at + lane, stop);
        }
    }
    for (; at < stop; ++at) {
        if ((bytes[at] | caseBit) == keys[0] && (bytes[at + 1] | caseBit) == keys[1])
            return at;
    }
    return stop;
}

} // namespace orvane::catalogue

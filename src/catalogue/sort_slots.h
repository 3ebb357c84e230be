#pragma once

// The slots the sort orders (list_order.cpp) and the two passes over them that take no comparison:
// the byte passes of a least-significant-digit radix sort, and the gather that then moves the
// entries into the slots' order in place.

#include "catalogue/list_entry.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace orvane::catalogue::sorting
{

// An entry's place in the span with the chunk it is sorted by, in 12 bytes: the chunk is held as
// two 32-bit words, so that a slot needs no more than 4-byte alignment and a million of them take
// a quarter less room than with an 8-byte field.
struct Slot {
    std::array<std::uint32_t, 2> words;
    std::uint32_t entry;

    std::uint64_t Chunk() const
    {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, words.data(), sizeof(chunk));
        return chunk;
    }
    void SetChunk(std::uint64_t chunk) { std::memcpy(words.data(), &chunk, sizeof(chunk)); }
};
static_assert(sizeof(Slot) == 12);

inline constexpr std::size_t kChunkBytes = sizeof(std::uint64_t);

inline unsigned ChunkByte(const Slot& slot, std::size_t byte)
{
    return static_cast<unsigned>(slot.Chunk() >> (8 * byte)) & 0xFFu;
}

inline bool ChunkLess(const Slot& a, const Slot& b)
{
    const std::uint64_t x = a.Chunk();
    const std::uint64_t y = b.Chunk();
    return x != y ? x < y : a.entry < b.entry;
}

// Puts slots in the order of their chunks, those with equal chunks in the order they stand in: a
// pass for each byte of the chunk, from the lowest, each moving every slot once to the place its
// byte gives it (a stable counting pass), between the slots and `scratch` (room for as many). A
// byte that all the slots share takes no pass.
void SortByChunkBytes(Slot* first, Slot* last, Slot* scratch);

// Puts the entries in the order `ranks` gives (rank i names the entry that goes to place i), in
// place, taking no room beyond the ranks' own.
void GatherInOrder(std::span<ListEntry> entries, std::span<Slot> ranks);

} // namespace orvane::catalogue::sorting

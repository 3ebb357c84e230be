#pragma once

// The slots the sort orders (list_order.cpp) and the two passes over them that take no comparison:
// the byte passes of a least-significant-digit radix sort, and the gather that then moves the
// entries into the slots' order in place.

#include "catalogue/list_entry.h"

#include <array>
#include <cstdint>
#include <span>

namespace orvane::catalogue::sorting
{

// An entry's place in the span with the chunk it is sorted by, in one 64-bit number: the chunk's
// five characters in the top 40 bits, the entry's position in the low 24. Ordered as numbers,
// slots are in the order of their chunks and, for equal chunks, of their entries' positions.
struct Slot {
    static constexpr unsigned kEntryBits = 24;
    static constexpr std::uint64_t kEntryMask = (std::uint64_t{1} << kEntryBits) - 1;

    std::uint64_t value;

    std::uint64_t Chunk() const { return value & ~kEntryMask; }
    void SetChunk(std::uint64_t chunk) { value = (chunk & ~kEntryMask) | (value & kEntryMask); }
    std::size_t Entry() const { return static_cast<std::size_t>(value & kEntryMask); }
};
static_assert(sizeof(Slot) == 8);

// The most entries one sort of slots orders.
inline constexpr std::size_t kMostSlotEntries = std::size_t{1} << Slot::kEntryBits;
// The bytes of a slot that hold its chunk: the five highest.
inline constexpr std::size_t kFirstChunkByte = Slot::kEntryBits / 8;
inline constexpr std::size_t kChunkBytes = sizeof(std::uint64_t);

inline unsigned ChunkByte(const Slot& slot, std::size_t byte)
{
    return static_cast<unsigned>(slot.value >> (8 * byte)) & 0xFFu;
}

inline bool ChunkLess(const Slot& a, const Slot& b)
{
    return a.value < b.value;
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

#include "catalogue/sort_slots.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvane::catalogue::sorting
{

void SortByChunkBytes(Slot* first, Slot* last, Slot* scratch)
{
    const auto count = static_cast<std::size_t>(last - first);
    std::array<std::array<std::uint32_t, 256>, kChunkBytes> counts{};
    for (const Slot* slot = first; slot != last; ++slot) {
        for (std::size_t b = kFirstChunkByte; b < kChunkBytes; ++b)
            ++counts[b][ChunkByte(*slot, b)];
    }
    Slot* from = first;
    Slot* to = scratch;
    for (std::size_t b = kFirstChunkByte; b < kChunkBytes; ++b) {
        std::array<std::uint32_t, 256>& places = counts[b];
        if (places[ChunkByte(*first, b)] == count)
            continue;
        std::uint32_t place = 0;
        for (std::uint32_t& bucket : places) {
            const std::uint32_t inBucket = bucket;
            bucket = place;
            place += inBucket;
        }
        for (const Slot* slot = from; slot != from + count; ++slot)
            to[places[ChunkByte(*slot, b)]++] = *slot;
        std::swap(from, to);
    }
    if (from != first)
        std::copy(from, from + count, first);
}

// Puts the entries in the order `ranks` gives (rank i names the entry that goes to place i), in
// place, taking no room beyond the ranks' own: the positions are packed into the front of it, 4
// bytes each, and the rest holds a block of entries, about half of them. The entries of the first
// places are gathered into the block, in order; those of the entries that stood in those places
// that belong further on are moved to the places the block just took its entries from; the block
// is copied to the first places; and the same is done over what is left. Each step goes through
// the places in order, so that the entries it reads at random are asked for ahead.
void GatherInOrder(std::span<ListEntry> entries, std::span<Slot> ranks)
{
    const std::size_t count = entries.size();
    auto* const room = reinterpret_cast<unsigned char*>(ranks.data());
    const auto placeOf = [room](std::size_t i) {
        std::uint32_t place = 0;
        std::memcpy(&place, room + i * sizeof(place), sizeof(place));
        return static_cast<std::size_t>(place);
    };
    const auto setPlace = [room](std::size_t i, std::size_t place) {
        const auto value = static_cast<std::uint32_t>(place);
        std::memcpy(room + i * sizeof(value), &value, sizeof(value));
    };
    // Position i lands on bytes of rank i / 2: read already.
    for (std::size_t i = 0; i < count; ++i)
        setPlace(i, ranks[i].Entry());

    const std::size_t blockOffset = (count * sizeof(std::uint32_t) + alignof(ListEntry) - 1) /
                                    alignof(ListEntry) * alignof(ListEntry);
    const std::size_t roomBytes = count * sizeof(Slot);
    if (count < 2 || roomBytes < blockOffset + sizeof(ListEntry))
        return; // one entry is in order
    unsigned char* const block = room + blockOffset;
    const std::size_t blockEntries = (roomBytes - blockOffset) / sizeof(ListEntry);

    constexpr std::size_t kBits = 64;
    std::vector<std::uint64_t> taken((count + kBits - 1) / kBits);
    for (std::size_t low = 0; low < count;) {
        const std::size_t high = std::min(count, low + blockEntries);
        for (std::size_t i = low; i < high; ++i) {
            if (i + kReadAhead < high)
                Prefetch(&entries[placeOf(i + kReadAhead)]);
            const std::size_t from = placeOf(i);
            std::memcpy(block + (i - low) * sizeof(ListEntry), &entries[from], sizeof(ListEntry));
            if (from >= high)
                taken[from / kBits] |= std::uint64_t{1} << (from % kBits);
        }
        // As many entries of [low, high) belong at or after `high` as the block took from there.
        std::size_t free = high;
        for (std::size_t j = high; j < count; ++j) {
            if (j + kReadAhead < count && placeOf(j + kReadAhead) < high)
                Prefetch(&entries[placeOf(j + kReadAhead)]);
            const std::size_t from = placeOf(j);
            if (from >= high)
                continue;
            while ((taken[free / kBits] >> (free % kBits) & 1) == 0)
                ++free;
            taken[free / kBits] &= ~(std::uint64_t{1} << (free % kBits));
            entries[free] = entries[from];
            setPlace(j, free);
            ++free;
        }
        std::memcpy(&entries[low], block, (high - low) * sizeof(ListEntry));
        low = high;
    }
}

} // namespace orvane::catalogue::sorting

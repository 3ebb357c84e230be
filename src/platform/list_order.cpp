#include "platform/list_order.h"

#include "platform/ansi_text.h"

#include <algorithm>
#include <vector>

namespace orvane::platform
{

namespace
{

// Characters compared at once while sorting, four to a 64-bit number.
constexpr std::size_t kChunkCharacters = 4;
// A group of entries this small is finished by comparing the texts themselves.
constexpr std::size_t kSmallGroup = 16;

inline char16_t Fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
    return FoldCaseChar(c);
}

// The folded characters from `depth` on, the first in the highest bits, 0 past the end: numbers
// in the order of the texts they begin, equal for texts that agree so far.
std::uint64_t ChunkAt(const ListEntry& entry, std::size_t depth)
{
    std::uint64_t chunk = 0;
    for (std::size_t i = depth; i < depth + kChunkCharacters; ++i)
        chunk = (chunk << 16) | (i < entry.length ? Fold(entry.text[i]) : 0u);
    return chunk;
}

// FoldedLess for texts known to agree before `depth`.
bool FoldedLessFrom(const ListEntry& a, const ListEntry& b, std::size_t depth)
{
    const std::size_t common = std::min(a.length, b.length);
    for (std::size_t i = depth; i < common; ++i) {
        const char16_t x = Fold(a.text[i]);
        const char16_t y = Fold(b.text[i]);
        if (x != y)
            return x < y;
    }
    return a.length < b.length;
}

} // namespace

bool FoldedLess(const ListEntry& a, const ListEntry& b)
{
    return FoldedLessFrom(a, b, 0);
}

// Comparing whole texts would read two texts, scattered in memory, for each of the some twenty
// million comparisons a million entries take. Instead the entries are sorted by their first four
// folded characters, held beside them; each group that agrees on those is sorted by the next four,
// and so on, so that each text is read once for every four characters it shares with others.
// Stable sorts at every step keep equal texts in their order.
void SortByFoldedText(std::span<ListEntry> entries)
{
    struct Slot {
        std::uint64_t chunk;
        std::uint32_t entry;
    };
    struct Group {
        std::size_t begin;
        std::size_t end;
        std::size_t depth;
    };

    std::vector<Slot> ranks(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        ranks[i] = {ChunkAt(entries[i], 0), static_cast<std::uint32_t>(i)};

    const auto byChunk = [](const Slot& a, const Slot& b) { return a.chunk < b.chunk; };
    std::vector<Group> groups{{0, ranks.size(), 0}};
    while (!groups.empty()) {
        const Group group = groups.back();
        groups.pop_back();
        const auto first = ranks.begin() + static_cast<std::ptrdiff_t>(group.begin);
        const auto last = ranks.begin() + static_cast<std::ptrdiff_t>(group.end);
        if (group.end - group.begin <= kSmallGroup) {
            std::stable_sort(first, last, [&](const Slot& a, const Slot& b) {
                return FoldedLessFrom(entries[a.entry], entries[b.entry], group.depth);
            });
            continue;
        }

        std::stable_sort(first, last, byChunk);
        for (auto run = first; run != last;) {
            const std::uint64_t chunk = run->chunk;
            const auto runEnd =
                std::find_if(run, last, [chunk](const Slot& slot) { return slot.chunk != chunk; });
            if (runEnd - run > 1) {
                const std::size_t next = group.depth + kChunkCharacters;
                if ((chunk & 0xFFFF) == 0) {
                    // The texts end within these characters (or hold a character 0): the texts
                    // themselves settle their order.
                    std::stable_sort(run, runEnd, [&](const Slot& a, const Slot& b) {
                        return FoldedLessFrom(entries[a.entry], entries[b.entry], group.depth);
                    });
                } else {
                    for (auto slot = run; slot != runEnd; ++slot)
                        slot->chunk = ChunkAt(entries[slot->entry], next);
                    groups.push_back({static_cast<std::size_t>(run - ranks.begin()),
                                      static_cast<std::size_t>(runEnd - ranks.begin()), next});
                }
            }
            run = runEnd;
        }
    }

    std::vector<ListEntry> sorted;
    sorted.reserve(entries.size());
    for (const Slot& slot : ranks)
        sorted.push_back(entries[slot.entry]);
    std::copy(sorted.begin(), sorted.end(), entries.begin());
}

} // namespace orvane::platform

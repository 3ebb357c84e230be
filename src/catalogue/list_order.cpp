#include "catalogue/list_order.h"

#include "catalogue/ansi_text.h"
#include "catalogue/sort_keys.h"
#include "catalogue/sort_slots.h"
#include "database/ansi_fold.h"
#include "database/large_memory.h"
#include "database/parallel_jobs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace orvane::catalogue
{

namespace
{

using sorting::ChunkAt;
using sorting::ChunkLess;
using sorting::FoldedCompareFrom;
using sorting::FoldedLessFrom;
using sorting::GatherInOrder;
using sorting::kChunkBytes;
using sorting::kChunkCharacters;
using sorting::NeedsTexts;
using sorting::Slot;
using sorting::SortByChunkBytes;
using sorting::SortKeyReader;

// The characters by which the sort parts the entries before it sorts each part.
constexpr std::size_t kLeadBytes = 2;
// A group of entries at least this large is put in the order of its chunks a byte at a time
// (a radix sort); a smaller one by comparing them.
constexpr std::size_t kRadixGroup = 256;
// The least room for the byte passes, in slots (512 KiB).
constexpr std::size_t kLeastScratch = std::size_t{1} << 16;
// A sort of at least this many entries shares its parts between two threads.
constexpr std::size_t kSortOnTwoThreads = std::size_t{1} << 16;

// The slots from `begin` to `end`, which agree on their texts before `depth`.
struct Group {
    std::size_t begin;
    std::size_t end;
    std::size_t depth;
};

// Puts groups of slots in order of their entries' texts, one part of the entries at a time, each
// with every group within it that agrees on its chunks; with room of its own for the byte passes,
// so that two of them can sort parts of the same slots at once.
class GroupSorter final
{
public:
    GroupSorter(std::span<const ListEntry> entries, EntryTexts texts, std::span<Slot> ranks,
                std::size_t scratchSlots)
        : entries_(entries), texts_(texts), keys_(texts), ranks_(ranks), scratchSlots_(scratchSlots)
    {
    }

    void Sort(Group part);

private:
    // Slots in the order of their entries' texts from `depth` on, equal texts by position.
    auto ByText(std::size_t depth) const
    {
        return [this, depth](const Slot& a, const Slot& b) {
            const int order =
                FoldedCompareFrom(keys_, entries_[a.Entry()], entries_[b.Entry()], depth);
            return order != 0 ? order < 0 : a.Entry() < b.Entry();
        };
    }
    // Room for the byte passes over `size` slots, taken when first needed; empty when there is
    // not that much.
    Slot* Scratch(std::size_t size)
    {
        if (size > scratchSlots_)
            return nullptr;
        if (scratch_.empty())
            scratch_.resize(scratchSlots_);
        return scratch_.data();
    }

    std::span<const ListEntry> entries_;
    EntryTexts texts_;
    SortKeyReader keys_;
    std::span<Slot> ranks_;
    std::size_t scratchSlots_;
    std::vector<Slot, database::LargeAllocator<Slot>> scratch_;
    std::vector<Group> pending_;
};

void GroupSorter::Sort(Group part)
{
    pending_.push_back(part);
    while (!pending_.empty()) {
        const Group group = pending_.back();
        pending_.pop_back();
        Slot* const first = ranks_.data() + group.begin;
        Slot* const last = ranks_.data() + group.end;
        const std::size_t size = group.end - group.begin;
        if (Slot* const scratch = size >= kRadixGroup ? Scratch(size) : nullptr) {
            SortByChunkBytes(first, last, scratch);
        } else {
            std::sort(first, last, ChunkLess);
        }
        for (Slot* run = first; run != last;) {
            const std::uint64_t chunk = run->Chunk();
            Slot* const runEnd = std::find_if(
                run, last, [chunk](const Slot& slot) { return slot.Chunk() != chunk; });
            if (runEnd - run > 1) {
                if (NeedsTexts(chunk)) {
                    std::sort(run, runEnd, ByText(group.depth));
                } else {
                    const std::size_t next = group.depth + kChunkCharacters;
                    for (Slot* slot = run; slot != runEnd; ++slot) {
                        if (runEnd - slot > static_cast<std::ptrdiff_t>(kReadAhead))
                            PrefetchText(texts_, entries_[(slot + kReadAhead)->Entry()], next);
                        slot->SetChunk(ChunkAt(keys_, entries_[slot->Entry()], next));
                    }
                    pending_.push_back({static_cast<std::size_t>(run - ranks_.data()),
                                        static_cast<std::size_t>(runEnd - ranks_.data()), next});
                }
            }
            run = runEnd;
        }
    }
}

} // namespace

std::uint32_t SortKey(char16_t c)
{
    char byte = 0;
    const char16_t folded = FoldCaseChar(c);
    if (EncodeAnsi(QStringView(&folded, 1), &byte))
        return static_cast<unsigned char>(byte);
    // The micro sign folds to a Greek letter outside the code page: it keeps its own byte.
    if (EncodeAnsi(QStringView(&c, 1), &byte))
        return static_cast<unsigned char>(byte);
    return 0x100u + folded;
}

const std::array<unsigned char, 256>& ByteSortKeys()
{
    // The program's one byte folding, which SortKey gives for every byte of the code page.
    return database::kAnsiFold;
}

bool FoldedLess::operator()(const ListEntry& a, const ListEntry& b) const
{
    return FoldedLessFrom(SortKeyReader(texts_), a, b, 0);
}

// Comparing whole texts would read two texts, scattered in memory, for each of the some twenty
// million comparisons a million entries take. Instead the entries are sorted by the keys of their
// first five characters, held beside them; each group that agrees on those is sorted by the next
// five, and so on, so that each text is read once for every five characters it shares with
// others. A large group is put in order of its keys a byte at a time, which moves each entry's
// key a fixed number of times instead of comparing it some twenty times. Entries that compare
// equal keep their order of arrival: their position in `entries` settles the ties, and the byte
// passes keep the order of equal keys.
//
// The room the sort takes is kept small, as it is taken on top of the whole catalogue: the keys
// are first laid out already parted by their first two characters (counted in one pass over the
// entries and placed in a second, in order of arrival within each part), so that the byte passes
// need room only for the largest part, not for all the entries; a part too large even for that is
// sorted by comparison. The entries are then moved into order in place. A large catalogue's parts
// are shared between two threads, each with room of its own for the byte passes.
void SortByFoldedText(std::span<ListEntry> entries, EntryTexts texts)
{
    if (entries.empty())
        return;
    // A slot names its entry in 24 bits: more entries than that are sorted in pieces, which are
    // then merged.
    if (entries.size() > sorting::kMostSlotEntries) {
        const std::size_t piece = sorting::kMostSlotEntries;
        for (std::size_t begin = 0; begin < entries.size(); begin += piece) {
            SortByFoldedText(entries.subspan(begin, std::min(piece, entries.size() - begin)),
                             texts);
        }
        for (std::size_t sorted = piece; sorted < entries.size(); sorted += piece) {
            std::inplace_merge(entries.begin(),
                               entries.begin() + static_cast<std::ptrdiff_t>(sorted),
                               entries.begin() + static_cast<std::ptrdiff_t>(
                                                     std::min(sorted + piece, entries.size())),
                               FoldedLess(texts));
        }
        return;
    }
    const SortKeyReader keys(texts);
    std::vector<Slot, database::LargeAllocator<Slot>> ranks(entries.size());
    const auto leadOf = [](std::uint64_t chunk) {
        return static_cast<std::size_t>(chunk >> (8 * (kChunkBytes - kLeadBytes)));
    };
    std::vector<Group> groups;
    std::size_t largest = 0;
    {
        std::vector<std::uint32_t> places(std::size_t{1} << (8 * kLeadBytes));
        // Counted by the lead characters alone: the chunk's highest bytes are the same whether
        // it is read to its end or not.
        for (const ListEntry& entry : entries)
            ++places[leadOf(ChunkAt(keys, entry, 0, kLeadBytes))];
        std::uint32_t place = 0;
        for (std::uint32_t& part : places) {
            const std::uint32_t inPart = part;
            if (inPart > 1)
                groups.push_back({place, place + inPart, 0});
            largest = std::max<std::size_t>(largest, inPart);
            part = place;
            place += inPart;
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::uint64_t chunk = ChunkAt(keys, entries[i], 0);
            ranks[places[leadOf(chunk)]++].value = chunk | i;
        }
    }
    // Room for the byte passes over the largest part, or over as many entries as kLeastScratch
    // allows when that is less; a larger group is sorted by comparison.
    const std::size_t scratchSlots =
        largest >= kRadixGroup ? std::min(largest, std::max(kLeastScratch, entries.size() / 16))
                               : 0;

    // The parts are sorted apart from each other: for a large catalogue on two threads, each
    // taking the largest part left next, so that neither waits long for the other at the end.
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.end - a.begin > b.end - b.begin; });
    std::atomic<std::size_t> next{0};
    const auto sortParts = [&] {
        GroupSorter sorter(entries, texts, ranks, scratchSlots);
        for (std::size_t part = next++; part < groups.size(); part = next++)
            sorter.Sort(groups[part]);
    };
    const std::array<std::function<void()>, 2> sorters{sortParts, sortParts};
    database::RunJobs(sorters, entries.size() >= kSortOnTwoThreads);

    GatherInOrder(entries, ranks);
}

} // namespace orvane::catalogue

#include "catalogue/list_order.h"

#include "catalogue/ansi_text.h"
#include "catalogue/ascii_words.h"
#include "catalogue/sort_slots.h"
#include "database/ansi_fold.h"
#include "database/large_memory.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace orvane::catalogue
{

namespace
{

using sorting::ChunkLess;
using sorting::GatherInOrder;
using sorting::kChunkBytes;
using sorting::Slot;
using sorting::SortByChunkBytes;

// Characters compared at once while sorting, a byte each in the top bits of a slot (sort_slots.h).
constexpr std::size_t kChunkCharacters = 5;
// The characters by which the sort parts the entries before it sorts each part.
constexpr std::size_t kLeadBytes = 2;
// A group of entries this small is finished by comparing the texts themselves.
constexpr std::size_t kSmallGroup = 16;
// A group of entries at least this large is put in the order of its chunks a byte at a time
// (a radix sort); a smaller one by comparing them.
constexpr std::size_t kRadixGroup = 256;
// The least room for the byte passes, in slots (512 KiB).
constexpr std::size_t kLeastScratch = std::size_t{1} << 16;
// In a chunk, a sort key that may need more than a byte: it ends the chunk.
constexpr std::uint64_t kBeyondByte = 0xFF;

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
int FoldedCompareFrom(const SortKeyReader& keys, const ListEntry& a, const ListEntry& b,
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
bool FoldedLessFrom(const SortKeyReader& keys, const ListEntry& a, const ListEntry& b,
                    std::size_t depth)
{
    return FoldedCompareFrom(keys, a, b, depth) < 0;
}

// The sort keys of the five characters (or the `characters` first) from `depth` on, a byte each,
// the first in the highest bits, 0 past the end and in the bits below the five bytes: numbers in
// the order of the texts they begin. A
// key of 0xFF or more is written as 0xFF and ends the chunk with zeros. Texts with equal chunks
// agree on those characters unless the chunk's last byte is 0 (the texts end, or hold a character
// 0) or 0xFF; then only the texts themselves settle their order.
std::uint64_t ChunkAt(const SortKeyReader& keys, const ListEntry& entry, std::size_t depth,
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

bool NeedsTexts(std::uint64_t chunk)
{
    const std::uint64_t last = chunk >> (8 * (kChunkBytes - kChunkCharacters)) & 0xFF;
    return last == 0 || last == kBeyondByte;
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
// sorted by comparison. The entries are then moved into order in place.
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
    struct Group {
        std::size_t begin;
        std::size_t end;
        std::size_t depth;
    };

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
    std::vector<Slot, database::LargeAllocator<Slot>> scratch(scratchSlots);

    const auto byText = [&](std::size_t depth) {
        return [&keys, &entries, depth](const Slot& a, const Slot& b) {
            const int order =
                FoldedCompareFrom(keys, entries[a.Entry()], entries[b.Entry()], depth);
            return order != 0 ? order < 0 : a.Entry() < b.Entry();
        };
    };
    while (!groups.empty()) {
        const Group group = groups.back();
        groups.pop_back();
        const auto first = ranks.begin() + static_cast<std::ptrdiff_t>(group.begin);
        const auto last = ranks.begin() + static_cast<std::ptrdiff_t>(group.end);
        const std::size_t size = group.end - group.begin;
        if (size <= kSmallGroup) {
            std::sort(first, last, byText(group.depth));
            continue;
        }

        if (size >= kRadixGroup && size <= scratch.size()) {
            SortByChunkBytes(&*first, &*first + (last - first), scratch.data());
        } else {
            std::sort(first, last, ChunkLess);
        }
        for (auto run = first; run != last;) {
            const std::uint64_t chunk = run->Chunk();
            const auto runEnd = std::find_if(
                run, last, [chunk](const Slot& slot) { return slot.Chunk() != chunk; });
            if (runEnd - run > 1) {
                if (NeedsTexts(chunk)) {
                    std::sort(run, runEnd, byText(group.depth));
                } else {
                    const std::size_t next = group.depth + kChunkCharacters;
                    for (auto slot = run; slot != runEnd; ++slot) {
                        if (runEnd - slot > static_cast<std::ptrdiff_t>(kReadAhead))
                            PrefetchText(texts, entries[(slot + kReadAhead)->Entry()], next);
                        slot->SetChunk(ChunkAt(keys, entries[slot->Entry()], next));
                    }
                    groups.push_back({static_cast<std::size_t>(run - ranks.begin()),
                                      static_cast<std::size_t>(runEnd - ranks.begin()), next});
                }
            }
            run = runEnd;
        }
    }
    scratch = {};

    GatherInOrder(entries, ranks);
}

} // namespace orvane::catalogue

#include "platform/list_order.h"

#include "database/ansi_fold.h"
#include "database/large_memory.h"
#include "platform/ansi_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::platform
{

namespace
{

// Characters compared at once while sorting, a byte each in a 64-bit number.
constexpr std::size_t kChunkCharacters = 8;
// The characters by which the sort parts the entries before it sorts each part.
constexpr std::size_t kLeadBytes = 2;
// A group of entries this small is finished by comparing the texts themselves.
constexpr std::size_t kSmallGroup = 16;
// A group of entries at least this large is put in the order of its chunks a byte at a time
// (a radix sort); a smaller one by comparing them.
constexpr std::size_t kRadixGroup = 256;
// The least room for the byte passes, in slots (768 KiB).
constexpr std::size_t kLeastScratch = std::size_t{1} << 16;
// In a chunk, a sort key that may need more than a byte: it ends the chunk.
constexpr std::uint64_t kBeyondByte = 0xFF;

// Reads the characters of entries as their SortKey.
class SortKeyReader final
{
public:
    SortKeyReader() : bytes_(ByteSortKeys()) {}

    std::uint32_t At(const ListEntry& entry, std::size_t i) const
    {
        return entry.wide ? SortKey(entry.Units()[i]) : bytes_[entry.Bytes()[i]];
    }

private:
    const std::array<unsigned char, 256>& bytes_;
};

// The order of two texts known to agree before `depth`: below 0 when `a` comes first, 0 when they
// are equal, above 0 when `b` comes first.
int FoldedCompareFrom(const SortKeyReader& keys, const ListEntry& a, const ListEntry& b,
                      std::size_t depth)
{
    const std::size_t common = std::min(a.length, b.length);
    for (std::size_t i = depth; i < common; ++i) {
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

// The sort keys of the eight characters (or the `characters` first) from `depth` on, a byte each,
// the first in the highest bits, 0 past the end: numbers in the order of the texts they begin. A
// key of 0xFF or more is written as 0xFF and ends the chunk with zeros. Texts with equal chunks
// agree on those characters unless the chunk's last byte is 0 (the texts end, or hold a character
// 0) or 0xFF; then only the texts themselves settle their order.
std::uint64_t ChunkAt(const SortKeyReader& keys, const ListEntry& entry, std::size_t depth,
                      std::size_t characters = kChunkCharacters)
{
    std::uint64_t chunk = 0;
    std::size_t i = depth;
    const std::size_t end = std::min<std::size_t>(entry.length, depth + characters);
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
    return read == 0 ? 0 : chunk << (8 * (kChunkCharacters - read));
}

bool NeedsTexts(std::uint64_t chunk)
{
    const std::uint64_t last = chunk & 0xFF;
    return last == 0 || last == kBeyondByte;
}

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

constexpr std::size_t kChunkBytes = sizeof(std::uint64_t);

unsigned ChunkByte(const Slot& slot, std::size_t byte)
{
    return static_cast<unsigned>(slot.Chunk() >> (8 * byte)) & 0xFFu;
}

bool ChunkLess(const Slot& a, const Slot& b)
{
    const std::uint64_t x = a.Chunk();
    const std::uint64_t y = b.Chunk();
    return x != y ? x < y : a.entry < b.entry;
}

// Puts slots in the order of their chunks, those with equal chunks in the order they stand in: a
// pass for each byte of the chunk, from the lowest, each moving every slot once to the place its
// byte gives it, between the slots and `scratch` (room for as many). A byte that all the slots
// share takes no pass.
void SortByChunkBytes(Slot* first, Slot* last, Slot* scratch)
{
    const auto count = static_cast<std::size_t>(last - first);
    std::array<std::array<std::uint32_t, 256>, kChunkBytes> counts{};
    for (const Slot* slot = first; slot != last; ++slot) {
        const std::uint64_t chunk = slot->Chunk();
        for (std::size_t b = 0; b < kChunkBytes; ++b)
            ++counts[b][(chunk >> (8 * b)) & 0xFF];
    }
    Slot* from = first;
    Slot* to = scratch;
    for (std::size_t b = 0; b < kChunkBytes; ++b) {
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
    // Position i lands on bytes of rank i / 3 or of one before it: read already.
    for (std::size_t i = 0; i < count; ++i)
        setPlace(i, ranks[i].entry);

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

} // namespace

FoldedReader::FoldedReader() : bytes_(FoldedAnsiChars()), latin1_(FoldedLatin1Chars()) {}

char16_t FoldedReader::FoldWide(char16_t c)
{
    return FoldCaseChar(c);
}

namespace
{

// The key that every byte folding to `c` gives once bit 5 is set; none when they give different
// keys, or when no byte folds to `c`.
std::optional<unsigned char> ScanKey(const FoldedReader& folded, char16_t c)
{
    std::optional<unsigned char> key;
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        if (folded.AtByte(b) != c)
            continue;
        const auto keyed = static_cast<unsigned char>(b | 0x20);
        if (key && *key != keyed)
            return std::nullopt;
        key = keyed;
    }
    return key;
}

} // namespace

FoldedFinder::FoldedFinder(std::u16string_view wanted) : wanted_(wanted)
{
    if (wanted_.empty())
        return;
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        starts_[b] = folded_.AtByte(b) == wanted_.front();
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(wanted_.size(), keys_.size()); ++i) {
        const std::optional<unsigned char> key = ScanKey(folded_, wanted_[i]);
        if (!key)
            break;
        keys_[i] = *key;
        keyCount_ = i + 1;
    }
}

bool FoldedFinder::FoundIn(const ListEntry& entry) const
{
    if (wanted_.size() > entry.length)
        return false;
    if (wanted_.empty())
        return true;
    return entry.wide ? FoundInUnits(entry) : FoundInBytes(entry);
}

void FoldedFinder::FindIn(std::span<const ListEntry> entries, std::vector<int>& rows) const
{
    const std::size_t count = entries.size();
    for (std::size_t row = 0; row < count; ++row) {
        // In a sorted list the texts of neighbouring rows lie far apart in memory: ask for the
        // texts some rows ahead while this one is searched, so that the reads overlap.
        if (row + kReadAhead < count)
            PrefetchText(entries[row + kReadAhead]);
        // FoundIn, with the scan of bytes taken into the loop.
        const ListEntry& entry = entries[row];
        const bool found =
            wanted_.size() <= entry.length &&
            (wanted_.empty() || (entry.wide ? FoundInUnits(entry) : FoundInBytes(entry)));
        if (found)
            rows.push_back(static_cast<int>(row));
    }
}

bool FoldedFinder::MatchesAt(const unsigned char* bytes, std::size_t at) const
{
    for (std::size_t i = 1; i < wanted_.size(); ++i) {
        if (folded_.AtByte(bytes[at + i]) != wanted_[i])
            return false;
    }
    return true;
}

bool FoldedFinder::FoundInBytes(const ListEntry& entry) const
{
    const unsigned char* const bytes = entry.Bytes();
    const std::size_t last = entry.length - wanted_.size(); // the last place the text can begin
    std::size_t at = 0;
#if defined(__SSE2__)
    if (keyCount_ > 0) {
        const __m128i caseBit = _mm_set1_epi8(0x20);
        const __m128i first = _mm_set1_epi8(static_cast<char>(keys_[0]));
        const __m128i second = _mm_set1_epi8(static_cast<char>(keys_[1]));
        auto keyed = [&](std::size_t from, const __m128i& key) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(block, caseBit), key)));
        };
        // The places found among the 16 from `from` on, those before `at` left out, checked in
        // order; true when the text begins at one of them.
        const auto checks = [&](std::size_t from, std::size_t skip) {
            // Both keys before any test: which places hold the first key alone is as good as
            // random, and a branch on it would be mispredicted about every other title.
            unsigned found = keyed(from, first) & (0xFFFFu << skip);
            if (keyCount_ == 2)
                found &= keyed(from + 1, second);
            while (found != 0) {
                const std::size_t place = from + static_cast<std::size_t>(std::countr_zero(found));
                if (place > last)
                    return false;
                if (starts_[bytes[place]] && MatchesAt(bytes, place))
                    return true;
                found &= found - 1;
            }
            return false;
        };
        // 16 places at a time, every byte read within the entry.
        const std::size_t span = keyCount_ == 2 ? 17 : 16;
        for (; at <= last && at + span <= entry.length; at += 16) {
            if (checks(at, 0))
                return true;
        }
        // The places left, fewer than 16, in one more step that ends at the last place and so
        // reads again some places already looked at: those are left out.
        if (at <= last && last >= 15) {
            const std::size_t from = last - 15;
            return checks(from, at - from);
        }
    }
#endif
    for (; at <= last; ++at) {
        if (starts_[bytes[at]] && MatchesAt(bytes, at))
            return true;
    }
    return false;
}

bool FoldedFinder::FoundInUnits(const ListEntry& entry) const
{
    const std::size_t last = entry.length - wanted_.size();
    for (std::size_t at = 0; at <= last; ++at) {
        std::size_t i = 0;
        while (i < wanted_.size() && folded_.At(entry, at + i) == wanted_[i])
            ++i;
        if (i == wanted_.size())
            return true;
    }
    return false;
}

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

bool FoldedLess(const ListEntry& a, const ListEntry& b)
{
    static const SortKeyReader keys;
    return FoldedLessFrom(keys, a, b, 0);
}

// Comparing whole texts would read two texts, scattered in memory, for each of the some twenty
// million comparisons a million entries take. Instead the entries are sorted by the keys of their
// first eight characters, held beside them; each group that agrees on those is sorted by the next
// eight, and so on, so that each text is read once for every eight characters it shares with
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
void SortByFoldedText(std::span<ListEntry> entries)
{
    if (entries.empty())
        return;
    struct Group {
        std::size_t begin;
        std::size_t end;
        std::size_t depth;
    };

    const SortKeyReader keys;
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
            Slot& slot = ranks[places[leadOf(chunk)]++];
            slot.SetChunk(chunk);
            slot.entry = static_cast<std::uint32_t>(i);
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
            const int order = FoldedCompareFrom(keys, entries[a.entry], entries[b.entry], depth);
            return order != 0 ? order < 0 : a.entry < b.entry;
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
                            PrefetchText(entries[(slot + kReadAhead)->entry], next);
                        slot->SetChunk(ChunkAt(keys, entries[slot->entry], next));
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

} // namespace orvane::platform

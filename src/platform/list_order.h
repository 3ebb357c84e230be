#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform
{

// One entry of a list box, its characters kept elsewhere: as Windows-1252 bytes, one byte to one
// character, when the code page holds every character of it (the titles of the catalogues always
// are), or else as UTF-16.
struct ListEntry {
    const void* text;
    std::uint32_t length;       // in characters
    std::uint32_t arrival : 31; // the entry's number in order of arrival
    std::uint32_t wide : 1;     // UTF-16 rather than bytes

    const unsigned char* Bytes() const { return static_cast<const unsigned char*>(text); }
    const char16_t* Units() const { return static_cast<const char16_t*>(text); }
};

// How many entries ahead a pass over entries in an order other than that of their texts in memory
// asks for the texts it is about to read.
inline constexpr std::size_t kReadAhead = 16;

// Asks for the memory at `address` to be brought into the cache, without waiting for it.
inline void Prefetch(const void* address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    static_cast<void>(address);
#endif
}

// The same for an entry's text from character `from` on.
inline void PrefetchText(const ListEntry& entry, std::size_t from = 0)
{
    Prefetch(entry.wide ? static_cast<const void*>(entry.Units() + from)
                        : static_cast<const void*>(entry.Bytes() + from));
}

// Reads the characters of entries folded to one letter case (FoldCaseChar).
class FoldedReader final
{
public:
    FoldedReader();

    char16_t At(const ListEntry& entry, std::size_t i) const
    {
        return entry.wide ? Wide(entry.Units()[i]) : bytes_[entry.Bytes()[i]];
    }
    char16_t AtByte(unsigned char byte) const { return bytes_[byte]; }

private:
    char16_t Wide(char16_t c) const { return c < 0x100 ? latin1_[c] : FoldWide(c); }
    static char16_t FoldWide(char16_t c);

    const std::array<char16_t, 256>& bytes_;  // by Windows-1252 byte
    const std::array<char16_t, 256>& latin1_; // by character below 256
};

// A stretch of memory holding texts of entries kept as bytes, one after another.
using TextRun = std::span<const unsigned char>;

// A list box of at least this many entries is searched through the memory its texts lie in
// (FindIn with the runs): only texts that outgrow the processor's caches make reading them entry
// by entry wait on memory; while they fit, entry by entry is the faster. The search through the
// memory is shared between two threads for at least kSearchOnTwoThreads entries.
inline constexpr std::size_t kScanInMemoryOrder = 65536;
inline constexpr std::size_t kSearchOnTwoThreads = 65536;

// Finds a text in entries with letter case ignored, as the title search does over a catalogue of a
// million titles: the entries kept as bytes are scanned 16 bytes at a time for the bytes that can
// begin the text, where the processor has the instructions for it.
class FoldedFinder final
{
public:
    // `wanted` folded by FoldCase.
    explicit FoldedFinder(std::u16string_view wanted);

    bool FoundIn(const ListEntry& entry) const;
    // Appends to `rows` the positions in `entries`, in order, of the entries that hold the text.
    void FindIn(std::span<const ListEntry> entries, std::vector<int>& rows) const;
    // The same, for entries whose texts kept as bytes all lie within `runs`, `wideEntries` of
    // them kept as UTF-16. In a sorted list the texts of neighbouring rows lie far apart, and
    // reading them row by row waits on memory for each; a large list is instead searched by
    // reading the runs from end to end, marking where the text stands, and then checking only the
    // entries over a mark, in one pass over the entries in their order (none when nothing is
    // marked and no entry is in UTF-16).
    void FindIn(std::span<const ListEntry> entries, std::span<const TextRun> runs,
                std::size_t wideEntries, std::vector<int>& rows) const;

private:
    struct HitSlots;

    // Marks the places from `from` up to `to` that begin the text, in a run that ends at `end`.
    void MarkMatches(const unsigned char* from, const unsigned char* to, const unsigned char* end,
                     HitSlots& slots) const;
    // Appends to `rows` the positions from `first` up to `last` of the entries that hold the
    // text, checking only those over a marked place and those kept as UTF-16.
    void CheckEntries(std::span<const ListEntry> entries, std::size_t first, std::size_t last,
                      const HitSlots& slots, std::vector<int>& rows) const;
    bool FoundInBytes(const ListEntry& entry) const;
    bool FoundInUnits(const ListEntry& entry) const;
    // Whether the text from byte `at` of the entry on is the wanted text.
    bool MatchesAt(const unsigned char* bytes, std::size_t at) const;

    FoldedReader folded_;
    std::u16string wanted_;
    // The bytes that fold to the wanted text's first character.
    std::array<bool, 256> starts_{};
    // The scan's keys for the first two characters (one when the text has one): when all bytes
    // that fold to a character give the same key once bit 5 (the bit that tells small letters
    // from capitals) is set, the scan looks for the keys 16 places at a time and checks the places
    // it finds.
    std::size_t keyCount_ = 0;
    std::array<unsigned char, 2> keys_{};
};

// The value a character is sorted by. A character of the Windows-1252 code page counts as its byte,
// a capital letter as the byte of its small letter (A to Z, the accented capitals, and the four
// capitals among bytes 0x80 to 0x9F: Š Œ Ž Ÿ); so the signs of bytes 0x80 to 0x9F (’ – “ ” € …)
// sort after the other ASCII characters and before the accented letters. The micro sign, whose
// folded form (FoldCaseChar) is outside the code page, counts as its own byte. A character outside
// the code page whose folded form is in it counts as that character's byte; any other counts as
// 0x100 plus its folded value, after every character of the code page.
std::uint32_t SortKey(char16_t c);
// SortKey of the character of each Windows-1252 byte: always a byte.
const std::array<unsigned char, 256>& ByteSortKeys();

// Alphabetical order ignoring letter case: the texts compared character by character by their
// SortKey, a text that begins the other coming first.
bool FoldedLess(const ListEntry& a, const ListEntry& b);

// Sorts entries into that order, equal texts keeping their order.
void SortByFoldedText(std::span<ListEntry> entries);

} // namespace orvane::platform

#pragma once

// The title search: which entries of a catalogue hold a text, letter case ignored.
//
// An entry is searched by a first-and-second-byte vector search: the bytes that can stand for the
// text's first two characters are looked for 32 (or 16) places at a time, with the bit that tells
// small letters from capitals (bit 5) set, and only the places found are compared in full. A
// catalogue that outgrows the processor's caches is instead searched in memory order: the memory
// its titles lie in is scanned from end to end the same way, on two threads, each place where
// the text begins is marked in a bitmap of 64-byte slots, and one pass over the entries in their
// sorted order then checks only the entries over a mark.

#include "catalogue/list_entry.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::catalogue
{

// Reads the characters of entries folded to one letter case (FoldCaseChar).
class FoldedReader final
{
public:
    FoldedReader();

    char16_t AtByte(unsigned char byte) const { return bytes_[byte]; }
    char16_t AtUnit(char16_t c) const { return c < 0x100 ? latin1_[c] : FoldWide(c); }

private:
    static char16_t FoldWide(char16_t c);

    const std::array<char16_t, 256>& bytes_;  // by Windows-1252 byte
    const std::array<char16_t, 256>& latin1_; // by character below 256
};

// A catalogue of at least this many entries is searched through the memory its texts lie in
// (FindIn with the runs): only texts that outgrow the processor's caches make reading them entry
// by entry wait on memory; while they fit, entry by entry is the faster. The search through the
// memory is shared between two threads for at least kSearchOnTwoThreads entries.
inline constexpr std::size_t kScanInMemoryOrder = 65536;
inline constexpr std::size_t kSearchOnTwoThreads = 65536;

// Finds a text in entries with letter case ignored, as the title search does over a catalogue of a
// million titles.
class FoldedFinder final
{
public:
    // `wanted` folded by FoldCase, in entries whose texts lie in `texts`.
    FoldedFinder(std::u16string_view wanted, EntryTexts texts);

    bool FoundIn(const ListEntry& entry) const;
    // Appends to `rows` the positions in `entries`, in order, of the entries that hold the text.
    void FindIn(std::span<const ListEntry> entries, std::vector<int>& rows) const;
    // The same, for entries whose texts kept as bytes all lie within `runs`, `wideEntries` of
    // them kept as UTF-16. In a sorted list the texts of neighbouring rows lie far apart, and
    // reading them row by row waits on memory for each; a large list is instead searched by
    // reading the runs from end to end, marking where the text stands, and then checking only the
    // entries over a mark, in one pass over the entries in their order (none when nothing is
    // marked and no entry is in UTF-16). Every byte of the runs must have been written.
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
    EntryTexts texts_;
    std::u16string wanted_;
    // The bytes that fold to the wanted text's first character.
    std::array<bool, 256> starts_{};
    // The scan's keys for the first two characters (one when the text has one): when all bytes
    // that fold to a character give the same key once bit 5 is set, the vector search looks for
    // the keys and checks the places it finds.
    std::size_t keyCount_ = 0;
    std::array<unsigned char, 2> keys_{};
};

} // namespace orvane::catalogue

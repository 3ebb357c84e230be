#pragma once

// The sorted order of a catalogue: alphabetical ignoring letter case, equal texts in their order
// of arrival.
//
// The sort is a most-significant-digit radix sort over five folded characters at a time. Each
// entry's first five sort keys are packed into a 64-bit number together with its position; the
// numbers are laid out already parted by their first two characters (a stable counting pass), each
// large part is put in order of its numbers a byte at a time (least-significant-digit radix sort,
// a stable counting pass per byte) and each small one by comparison, and each group that agrees on
// its five characters goes on with the next five. The parts of a large catalogue are shared
// between two threads, each taking the largest part left. The entries are then moved into their
// places in place (gather by a permutation, through a block kept in the room of the numbers).

#include "catalogue/list_entry.h"

#include <array>
#include <cstdint>
#include <span>

namespace orvane::catalogue
{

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

// Alphabetical order ignoring letter case, of entries whose texts lie in `texts`: the texts
// compared character by character by their SortKey, a text that begins the other coming first.
class FoldedLess final
{
public:
    explicit FoldedLess(EntryTexts texts) : texts_(texts) {}

    bool operator()(const ListEntry& a, const ListEntry& b) const;

private:
    EntryTexts texts_;
};

// Sorts entries whose texts lie in `texts` into that order, equal texts keeping their order.
// Takes room for 8 bytes an entry while it runs, besides the entries' own.
void SortByFoldedText(std::span<ListEntry> entries, EntryTexts texts);

} // namespace orvane::catalogue

#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Plain versions of the catalogue's text routines, written for clarity alone, for the differential
// fuzz targets to hold the fast ones against.
namespace orvane::fuzz
{

// The character of each Windows-1252 byte, as the C library's converter gives it; the five bytes
// the code page leaves unassigned stand for the control character of their own number.
const std::array<char16_t, 256>& PlainCodePage();
// The byte of a character of the code page; -1 for a character outside it.
int PlainByteOf(char16_t c);

// A character folded to one letter case. Within the code page, by the list of its letter pairs
// (A-Z, the accented capitals, Š Œ Ž Ÿ; the micro sign folds to the Greek small mu); outside it,
// as Qt's folding of the character on its own gives it when that is one character. -1 when
// neither tells (a character whose full folding is several characters).
int PlainFold(char16_t c);

// The value the sorted order compares a character by: the code page byte of its folded form, of
// itself when its folded form is outside the code page, and 0x100 plus the folded value for a
// character outside the code page. -1 when PlainFold does not tell.
std::int64_t PlainSortKey(char16_t c);

// The first place at or after `from` where `wanted` stands in `text`, both folded by `fold`; -1
// for none.
template <typename Fold>
std::int64_t PlainIndexOf(std::u16string_view text, std::u16string_view wanted, std::size_t from,
                          Fold fold)
{
    if (from > text.size())
        return -1;
    for (std::size_t at = from; at + wanted.size() <= text.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < wanted.size() && same; ++i)
            same = fold(text[at + i]) == fold(wanted[i]);
        if (same)
            return static_cast<std::int64_t>(at);
    }
    return -1;
}

// Units of UTF-16 made from fuzz bytes: either two bytes a unit, any value, or one byte a unit
// picked from characters that matter to folding and to the code page (letters in both cases,
// the signs of bytes 0x80 to 0x9F, characters that fold into or out of the code page, surrogates).
std::u16string UnitsFrom(std::string_view bytes, bool picked);

} // namespace orvane::fuzz

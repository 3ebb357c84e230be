#pragma once

#include <array>
#include <optional>

namespace orvane::database
{

// The Windows-1252 code page, the text of the database's titles and solves: the character each
// byte stands for. Bytes 0x80 to 0x9F hold the code page's signs and letters; every other byte
// stands for the character of the same number. The five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep the control character of their own number, so that every
// byte has a character and every text of bytes comes back from its characters unchanged. The
// program's windows and orvane-db both convert through this one table.
inline constexpr std::array<char16_t, 256> kWindows1252Chars = [] {
    constexpr std::array<char16_t, 32> kHigh = {
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
        u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
    };
    std::array<char16_t, 256> chars{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        chars[byte] =
            byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
    }
    return chars;
}();

// The Windows-1252 byte of a character, nothing for a character outside the code page.
constexpr std::optional<unsigned char> Windows1252ByteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<unsigned char>(c);
    }
    for (unsigned byte = 0x80; byte < 0xA0; ++byte) {
        if (kWindows1252Chars[byte] == c) {
            return static_cast<unsigned char>(byte);
        }
    }
    return std::nullopt;
}

} // namespace orvane::database

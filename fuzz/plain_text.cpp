/*
 * Builds the reference versions of the code page, case folding and sort keys that the differential
 * fuzz targets compare the fast routines against. PlainCodePage fills a byte-to-character table
 * once, and PlainByteOf inverts it. PlainFold uses that inverse to decide whether the code page's
 * own letter pairs apply or Qt's folding does. PlainSortKey chains both functions, and UnitsFrom
 * turns raw fuzz bytes into UTF-16 input.
 */
#include "plain_text.h"

#include "fuzz_database.h"

#include <cerrno>
#include <iconv.h>

namespace orvane::fuzz
{

namespace
{

// The capitals of the code page, each beside its small letter.
constexpr std::array<std::pair<char16_t, char16_t>, 4> kCapitalsAbove127{{
    {u'\u0160', u'\u0161'}, // S caron
    {u'\u0152', u'\u0153'}, // OE
    {u'\u017D', u'\u017E'}, // Z caron
    {u'\u0178', u'\u00FF'}, // Y diaeresis
}};

bool IsCodePageCapital(char16_t c)
{
    // U+00D7, the multiplication sign, sits inside the accented capitals but has no small form, so
    // it is left out.
    return (c >= u'A' && c <= u'Z') || (c >= u'\u00C0' && c <= u'\u00DE' && c != u'\u00D7');
}

} // namespace

const std::array<char16_t, 256>& PlainCodePage()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> characters{};
        iconv_t converter = iconv_open("UTF-16LE", "WINDOWS-1252");
        if (converter == reinterpret_cast<iconv_t>(-1))
            Fail("the C library has no Windows-1252 converter");
        for (int byte = 0; byte < 256; ++byte) {
            char in = static_cast<char>(byte);
            unsigned char out[4] = {};
            char* inPlace = &in;
            auto* outPlace = reinterpret_cast<char*>(out);
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof out;
            // Resets the converter's shift state so that each byte is converted on its own.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            // A byte the converter rejects keeps its own value, so the table has no holes.
            if (iconv(converter, &inPlace, &inLeft, &outPlace, &outLeft) == static_cast<size_t>(-1))
                characters[static_cast<std::size_t>(byte)] = static_cast<char16_t>(byte);
            else
                characters[static_cast<std::size_t>(byte)] =
                    static_cast<char16_t>(out[0] | (out[1] << 8));
        }
        iconv_close(converter);
        return characters;
    }();
    return table;
}

int PlainByteOf(char16_t c)
{
    // The table read backwards once, for every character.
    static const std::vector<int> bytes = [] {
        std::vector<int> byteOf(0x10000, -1);
        const std::array<char16_t, 256>& table = PlainCodePage();
        for (int byte = 0; byte < 256; ++byte)
            byteOf[table[static_cast<std::size_t>(byte)]] = byte;
        return byteOf;
    }();
    return bytes[c];
}

int PlainFold(char16_t c)
{
    // Only characters of the code page use its letter pairs; for example U+00C9 becomes U+00E9
    // through the +0x20.
    if (PlainByteOf(c) >= 0) {
        if (IsCodePageCapital(c))
            return c + 0x20;
        for (const auto& [capital, small] : kCapitalsAbove127) {
            if (c == capital)
                return small;
        }
        return c == u'\u00B5' ? u'\u03BC' : c;
    }
    // Qt's folding can give several units for one character; that case has no single answer and
    // yields -1.
    const QString folded = QString(QChar(c)).toCaseFolded();
    return folded.size() == 1 ? folded[0].unicode() : -1;
}

std::int64_t PlainSortKey(char16_t c)
{
    const int folded = PlainFold(c);
    if (folded < 0)
        return -1;
    if (const int byte = PlainByteOf(static_cast<char16_t>(folded)); byte >= 0)
        return byte;
    // The micro sign folds to U+03BC, which is outside the code page, so it keeps its own byte.
    if (const int byte = PlainByteOf(c); byte >= 0)
        return byte;
    // Keys for characters outside the code page start at 0x100, above every byte; for example
    // U+03A9 folds to U+03C9 and gets 0x4C9.
    return 0x100 + folded;
}

std::u16string UnitsFrom(std::string_view bytes, bool picked)
{
    // Surrogates cannot stand in a literal: they are added on their own.
    static const std::u16string kPicked =
        std::u16string(u"aAbBkKsSxXyYzZ0 ~[`@\u00E9\u00C9\u00E0\u00C0\u00FF\u0178\u0160\u0161"
                       u"\u0152\u0153\u017D\u017E\u00B5\u03BC\u039C\u00DF\u1E9E\u0130\u0131"
                       u"\u212A\u212B\u00E5\u017F\u20AC\u201A\u2026\u2019\u201C\u2013\u2014"
                       u"\u2122\u0081\u009D\u00A0\u00D7\u00F7\u0100\u0101\u03A9\u03C9\uFFFF") +
        char16_t{0xD801} + char16_t{0xDC00} + char16_t{0};
    std::u16string units;
    // In picked mode each byte chooses a character from kPicked, wrapping modulo its length.
    if (picked) {
        for (const char byte : bytes)
            units.push_back(kPicked[static_cast<unsigned char>(byte) % kPicked.size()]);
    } else {
        // Otherwise bytes are paired little-endian, so "A\0" gives U+0041, and an odd final byte
        // is dropped.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return units;
}

} // namespace orvane::fuzz

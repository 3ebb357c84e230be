/*
 * Converts between single bytes and UTF-16 through one table for bytes 0x80 to 0x9F, with every
 * other byte standing for itself. It also folds case one UTF-16 unit at a time, so converted and
 * folded text keeps its length. Both folding tables are built on first call and reused.
 * IndexOfIgnoringCase looks up units below 0x100 in the Latin-1 table and folds the rest as it
 * goes.
 */
#include "platform/ansi_text.h"

#include <QChar>
#include <array>

namespace orvane::platform
{

namespace
{

// Bytes 0x80 to 0x9F; every other byte stands for the character of the same number. The five
// bytes the code page leaves unassigned keep the control character of their own number.
constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

// Example: 0x41 is returned as it is, and 0x80 is looked up at index 0.
constexpr char16_t FromAnsiByte(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

// This is the reverse of FromAnsiByte. Units below 0x80 and from 0xA0 to 0xFF are their own byte,
// and any other unit is searched for in the table, so an entry that keeps its own number still
// gets that byte back. A unit with no byte becomes '?'.
char ToAnsiChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Below 0x100 a table lookup takes the place of a call to FoldCaseChar.
inline char16_t FoldAnyChar(char16_t c, const std::array<char16_t, 256>& latin1)
{
    return c < 0x100 ? latin1[c] : FoldCaseChar(c);
}

} // namespace

QString FromAnsi(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(FromAnsiByte(static_cast<unsigned char>(byte)));
    return text;
}

std::string ToAnsi(QStringView text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text)
        bytes.push_back(ToAnsiChar(c.unicode()));
    return bytes;
}

// Unlike ToAnsi, this stops at the first unit that has no byte and returns false, leaving in out
// the bytes written so far. out needs room for one byte per unit, and no terminator is written.
bool EncodeAnsi(QStringView text, char* out)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            *out++ = static_cast<char>(unit);
            continue;
        }
        const char byte = ToAnsiChar(unit);
        if (byte == '?') {
            return false;
        }
        *out++ = byte;
    }
    return true;
}

char16_t FoldCaseChar(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
    // Simple case folding maps one character to one character; a surrogate folds to itself.
    return static_cast<char16_t>(QChar::toCaseFolded(char32_t{c}));
}

QString FoldCase(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (const QChar c : text)
        *out++ = QChar(FoldCaseChar(c.unicode()));
    return folded;
}

const std::array<char16_t, 256>& FoldedLatin1Chars()
{
    static const std::array<char16_t, 256> folded = [] {
        std::array<char16_t, 256> table{};
        for (char16_t c = 0; c < 256; ++c) {
            table[c] = FoldCaseChar(c);
        }
        return table;
    }();
    return folded;
}

const std::array<char16_t, 256>& FoldedAnsiChars()
{
    static const std::array<char16_t, 256> folded = [] {
        std::array<char16_t, 256> table{};
        for (int byte = 0; byte < 256; ++byte) {
            table[static_cast<std::size_t>(byte)] =
                FoldCaseChar(FromAnsiByte(static_cast<unsigned char>(byte)));
        }
        return table;
    }();
    return folded;
}

qsizetype IndexOfIgnoringCase(QStringView text, QStringView wanted, qsizetype from)
{
    // Rejects a start outside the text, or a search too long to fit after it. Once from is known
    // to be in range, the subtraction cannot go negative.
    if (from < 0 || from > text.size() || wanted.size() > text.size() - from) {
        return -1;
    }
    if (wanted.isEmpty()) {
        return from;
    }
    const std::array<char16_t, 256>& folded = FoldedLatin1Chars();
    // The search text is folded once. Folding keeps one unit per unit, so wanted.size() is still
    // its length.
    const QString foldedWanted = FoldCase(wanted);
    const char16_t* const chars = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const want = reinterpret_cast<const char16_t*>(foldedWanted.utf16());
    const char16_t first = want[0];
    const qsizetype length = wanted.size();
    const qsizetype last = text.size() - length;
    // Example: for text "Hello", wanted "LL" and from 0, last is 3. At 2 the folded 'l' matches
    // the first wanted unit and the next 'l' matches too, so 2 is returned.
    for (qsizetype at = from; at <= last; ++at) {
        if (FoldAnyChar(chars[at], folded) != first) {
            continue;
        }
        qsizetype i = 1;
        while (i < length && FoldAnyChar(chars[at + i], folded) == want[i]) {
            ++i;
        }
        if (i == length) {
            return at;
        }
    }
    return -1;
}

} // namespace orvane::platform

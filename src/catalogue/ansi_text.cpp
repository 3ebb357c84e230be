#include "catalogue/ansi_text.h"

#include "database/windows_1252.h"

#include <QChar>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::catalogue
{

namespace
{

// The code page's table is the database's own, which orvane-db converts through as well.
constexpr char16_t FromAnsiByte(unsigned char byte)
{
    return database::kWindows1252Chars[byte];
}

constexpr char ToAnsiChar(char16_t c)
{
    return static_cast<char>(database::Windows1252ByteOf(c).value_or('?'));
}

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
    if (from < 0 || from > text.size() || wanted.size() > text.size() - from) {
        return -1;
    }
    if (wanted.isEmpty()) {
        return from;
    }
    const std::array<char16_t, 256>& folded = FoldedLatin1Chars();
    const QString foldedWanted = FoldCase(wanted);
    const char16_t* const chars = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const want = reinterpret_cast<const char16_t*>(foldedWanted.utf16());
    const qsizetype length = wanted.size();
    const qsizetype last = text.size() - length; // the last place the text can begin
    auto matchesAt = [&](qsizetype at) {
        qsizetype i = 0;
        while (i < length && FoldAnyChar(chars[at + i], folded) == want[i]) {
            ++i;
        }
        return i == length;
    };
    qsizetype at = from;
#if defined(__SSE2__)
    // The characters below 256 that fold to the first wanted one, when they all give one key once
    // bit 5 (the bit that tells small letters from capitals) is set: then a place can hold a match
    // only where a character gives that key or lies beyond 255, and the scan looks for those
    // places 8 characters at a time.
    int key = -1;
    for (char16_t c = 0; c < 256 && key != -2; ++c) {
        if (folded[c] == want[0]) {
            key = key == -1 || key == (c | 0x20) ? (c | 0x20) : -2;
        }
    }
    if (key >= 0) {
        const __m128i keys = _mm_set1_epi16(static_cast<short>(key));
        const __m128i caseBit = _mm_set1_epi16(0x20);
        const __m128i highByte = _mm_set1_epi16(static_cast<short>(0xFF00));
        const __m128i zero = _mm_setzero_si128();
        for (; at <= last && at + 8 <= text.size(); at += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
            const __m128i keyed = _mm_cmpeq_epi16(_mm_or_si128(block, caseBit), keys);
            const __m128i low = _mm_cmpeq_epi16(_mm_and_si128(block, highByte), zero);
            // Two bits for each place.
            auto found = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(keyed, _mm_andnot_si128(low, _mm_set1_epi16(-1)))));
            while (found != 0) {
                const qsizetype place = at + std::countr_zero(found) / 2;
                if (place > last) {
                    return -1;
                }
                if (matchesAt(place)) {
                    return place;
                }
                found &= ~(3u << (2 * (place - at)));
            }
        }
    }
#endif
    for (; at <= last; ++at) {
        if (matchesAt(at)) {
            return at;
        }
    }
    return -1;
}

} // namespace orvane::catalogue

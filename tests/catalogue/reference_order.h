#pragma once

// The catalogue's sorted order and title search written plainly, for the tests of the catalogue
// and of the list box to hold the fast ones against.

#include "catalogue/ansi_text.h"
#include "catalogue/list_entry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace orvane::testing
{

// The sorted order written plainly: each character compared as the Windows-1252 byte of its folded
// form (of itself when its folded form is outside the code page), a character outside the code page
// after them all, and a text that begins the other first.
inline unsigned ReferenceKey(QChar c)
{
    const QString folded = catalogue::FoldCase(QString(c));
    for (const QString& candidate : {folded, QString(c)}) {
        const std::string byte = catalogue::ToAnsi(candidate);
        if (catalogue::FromAnsi(byte) == candidate) {
            return static_cast<unsigned char>(byte[0]);
        }
    }
    return 0x100u + folded[0].unicode();
}

inline bool ReferenceLess(const QString& a, const QString& b)
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](QChar x, QChar y) { return ReferenceKey(x) < ReferenceKey(y); });
}

inline QStringList ReferenceSorted(QStringList texts)
{
    std::stable_sort(texts.begin(), texts.end(), ReferenceLess);
    return texts;
}

// The characters whose place the rule settles, in folded byte order. Capitals count as their small
// letters: B after a and [, Š Œ Ž among the signs of bytes 0x80 to 0x9F, À after ß, Ÿ last of the
// code page. The micro sign folds outside the code page and keeps its own byte; characters outside
// it come after them all.
inline QStringList FoldedByteOrder()
{
    using namespace Qt::StringLiterals;
    return {
        u"["_s,      u"_"_s,      u"a"_s,       u"B"_s,      u"~"_s,      u"\u20AC"_s, u"\u201A"_s,
        u"\u0192"_s, u"\u2026"_s, u"\u2018"_s,  u"\u2019"_s, u"\u201C"_s, u"\u201D"_s, u"\u2013"_s,
        u"\u2014"_s, u"\u2122"_s, u"\u2122x"_s, u"\u0160"_s, u"\u0152"_s, u"\u017D"_s, u"\u00A0"_s,
        u"\u00B5"_s, u"\u00BF"_s, u"\u00D7"_s,  u"\u00DF"_s, u"\u00C0"_s, u"\u00E9"_s, u"\u00F7"_s,
        u"\u0178"_s, u"\u0100"_s, u"\u03A9"_s,
    };
}

// Qt Test rows of a column "beginning": texts that the characters of FoldedByteOrder follow, so
// that the character that decides stands alone, or last in the first or the second five
// characters the sort packs into a number (after four and nine shared ones), within the second
// (after seven), or after long shared beginnings.
inline void FoldedByteOrderRows()
{
    using namespace Qt::StringLiterals;
    QTest::addColumn<QString>("beginning");
    QTest::newRow("alone") << QString();
    QTest::newRow("fifth character") << u"Ques"_s;
    QTest::newRow("eighth character") << u"Quest: "_s;
    QTest::newRow("tenth character") << u"Quest for"_s;
    QTest::newRow("after long shared beginnings") << u"The Quest for the Crown - "_s;
}

// The rows whose texts, folded, hold `wanted` folded: the search written plainly.
inline QList<int> RowsHolding(const QStringList& rows, const QString& wanted)
{
    QList<int> found;
    const QString folded = catalogue::FoldCase(wanted);
    for (int row = 0; row < rows.size(); ++row) {
        if (catalogue::FoldCase(rows[row]).contains(folded)) {
            found.append(row);
        }
    }
    return found;
}

// Texts laid out as a title store lays them out, in one stretch of memory, each at an offset of its
// own: those the code page holds as bytes one after another with nothing between them (an empty
// one as a byte of 0), at the end of the memory, which ends with the last of them; the others
// before them, as UTF-16.
struct LaidOutTexts {
    std::vector<unsigned char> memory;
    std::vector<catalogue::ListEntry> entries; // in the order of the texts
    std::size_t wide = 0;                      // entries in UTF-16
    std::size_t bytesFrom = 0;                 // where the texts kept as bytes begin
    std::map<std::uint32_t, int> arrivals;     // the number of each entry's text, by its offset

    catalogue::EntryTexts Texts() const { return catalogue::EntryTexts(memory.data()); }
    // The texts kept as bytes.
    catalogue::TextRun Run() const
    {
        return {memory.data() + bytesFrom, memory.size() - bytesFrom};
    }
};

inline LaidOutTexts LayOut(const QStringList& texts)
{
    LaidOutTexts laid;
    std::vector<std::string> encoded;
    std::size_t unitBytes = 0;
    for (const QString& text : texts) {
        const std::string bytes = catalogue::ToAnsi(text);
        const bool asBytes = catalogue::FromAnsi(bytes) == text;
        encoded.push_back(asBytes ? bytes : std::string());
        unitBytes += asBytes ? 0 : static_cast<std::size_t>(text.size()) * sizeof(char16_t);
    }
    laid.bytesFrom = unitBytes;
    laid.memory.resize(unitBytes);
    std::size_t units = 0;
    std::size_t bytes = unitBytes;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        const std::string& asBytes = encoded[static_cast<std::size_t>(i)];
        const auto length = static_cast<std::size_t>(text.size());
        if (!asBytes.empty() || text.isEmpty()) {
            laid.memory.resize(bytes + std::max<std::size_t>(length, 1));
            std::copy(asBytes.begin(), asBytes.end(),
                      laid.memory.begin() + static_cast<std::ptrdiff_t>(bytes));
            laid.entries.push_back(catalogue::ListEntry::OfBytes(bytes, length));
            bytes += std::max<std::size_t>(length, 1);
        } else {
            std::memcpy(laid.memory.data() + units, text.utf16(), length * sizeof(char16_t));
            laid.entries.push_back(catalogue::ListEntry::OfUnits(units, length));
            units += length * sizeof(char16_t);
            ++laid.wide;
        }
        laid.arrivals[laid.entries.back().offset] = static_cast<int>(i);
    }
    return laid;
}

// The texts of `entries`, in their order, by their numbers of arrival in `texts`.
inline QStringList TextsOf(const std::vector<catalogue::ListEntry>& entries,
                           const LaidOutTexts& laid, const QStringList& texts)
{
    QStringList sorted;
    for (const catalogue::ListEntry& entry : entries) {
        sorted.append(texts[laid.arrivals.at(entry.offset)]);
    }
    return sorted;
}

} // namespace orvane::testing

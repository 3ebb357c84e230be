#pragma once

// The catalogue's sorted order and title search written plainly, for the tests of the catalogue
// and of the list box to hold the fast ones against.

#include "catalogue/ansi_text.h"
#include "catalogue/list_entry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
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

// The texts of `entries`, in their order, by their numbers of arrival in `texts`.
inline QStringList TextsOf(const std::vector<catalogue::ListEntry>& entries,
                           const QStringList& texts)
{
    QStringList sorted;
    for (const catalogue::ListEntry& entry : entries) {
        sorted.append(texts[entry.arrival]);
    }
    return sorted;
}

} // namespace orvane::testing

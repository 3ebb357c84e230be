#pragma once

#include <QString>
#include <QStringView>

namespace orvane::platform
{

// A list row or a window caption shows at most this many characters of its text: a longer one is
// cut and ends with "…". Laying out a text costs time in proportion to its length on every paint,
// and a title of millions of characters would hold the program for seconds each time; no row or
// caption is wide enough to show more. The text itself (what a list holds, what is searched and
// loaded) stays whole.
inline constexpr qsizetype kLongestShownText = 300;

// `text`, or its first kLongestShownText - 1 characters and "…" when it is longer; a pair of
// surrogates is never cut in half.
inline QString ShownText(QStringView text)
{
    if (text.size() <= kLongestShownText) {
        return text.toString();
    }
    qsizetype kept = kLongestShownText - 1;
    if (text[kept - 1].isHighSurrogate()) {
        --kept;
    }
    return text.first(kept).toString() + u'\u2026';
}

} // namespace orvane::platform

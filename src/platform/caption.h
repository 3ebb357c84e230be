#pragma once

#include "platform/shown_text.h"

#include <QString>
#include <QWidget>
#include <QWindow>

namespace orvane::platform
{

// Sets a window's caption to `text` exactly as it stands, cut to kLongestShownText characters
// (ShownText). The toolkit reads "[*]" in a caption as the place of a window's modified mark and
// drops it; doubled, it shows once, as typed. An empty caption stays empty in the title bar: the
// toolkit would put the program's name in its place, so the window system is given one blank,
// while the window's own caption stays empty. A NUL character, which would end the caption in the
// window system, is shown as the toolkit draws it in a list row: the symbol for null (U+2400).
inline void SetCaption(QWidget& window, const QString& text)
{
    QString caption = ShownText(text);
    caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    caption.replace(QChar(u'\0'), QChar(u'\u2400'));
    window.setWindowTitle(caption);
    if (caption.isEmpty()) {
        window.winId();
        if (QWindow* handle = window.windowHandle()) {
            handle->setTitle(QStringLiteral(" "));
        }
    }
}

} // namespace orvane::platform

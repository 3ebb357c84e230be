#pragma once

#include "platform/shown_text.h"

#include <QString>
#include <QWidget>

namespace orvane::platform
{

// Sets a window's caption to `text` exactly as it stands, cut to kLongestShownText characters
// (ShownText). The toolkit reads "[*]" in a caption as the place of a window's modified mark and
// drops it; doubled, it shows once, as typed.
inline void SetCaption(QWidget& window, const QString& text)
{
    QString caption = ShownText(text);
    caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    window.setWindowTitle(caption);
}

} // namespace orvane::platform

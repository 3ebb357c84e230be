#pragma once

#include <QIcon>
#include <QPixmap>

namespace orvane::windows
{

// The program's pictures, drawn in code: the logo of the main window (154 x 115 pixels) and the
// icon of its windows (32 x 32 pixels). They need a running application.
QPixmap OrvaneLogo();
QPixmap OrvaneIconPixmap();
QIcon OrvaneIcon();

} // namespace orvane::windows

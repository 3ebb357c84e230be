#pragma once

#include "windows/artwork_drawing.h"

#include <QIcon>
#include <QPixmap>

namespace orvane::windows
{

// The program's pictures as drawn when it was built (artwork_drawing.h): the logo of the main
// window (154 x 115 pixels) and the icon of its windows (32 x 32 pixels). They need a running
// application.
QPixmap OrvaneLogo();
QPixmap OrvaneIconPixmap();
QIcon OrvaneIcon();

} // namespace orvane::windows

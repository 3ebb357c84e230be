#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

namespace orvane::windows
{

// The program's pictures, drawn in code: the logo of the main window (154 x 115 pixels) and the
// icon of its windows (32 x 32 pixels). They need a running application.
QPixmap OrvaneLogo();
QPixmap OrvaneIconPixmap();
QIcon OrvaneIcon();

// Draws the icon on a 32 x 32 square at the painter's origin; scale the painter for other sizes.
// The installed icon files, bitmaps and scalable alike, are drawn by it too.
void DrawOrvaneIcon(QPainter& painter);

} // namespace orvane::windows

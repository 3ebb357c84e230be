#pragma once

#include <QImage>
#include <QSize>

class QPainter;

namespace orvane::windows
{

// The program's pictures as they are drawn in code: the logo of the main window and the icon of
// its windows. The program shows them as they were drawn when it was built (artwork.h), so that
// no window draws them, or opens the logo's type, when it is made. Drawing needs a running
// application.

constexpr QSize kLogoSize(154, 115);
constexpr QSize kIconSize(32, 32);

// The logo, opaque (QImage::Format_RGB32).
QImage DrawOrvaneLogo();
// The icon on a transparent square (QImage::Format_ARGB32_Premultiplied).
QImage DrawOrvaneIconImage();

// Draws the icon on a 32 x 32 square at the painter's origin; scale the painter for other sizes.
// The installed icon files, bitmaps and scalable alike, are drawn by it too.
void DrawOrvaneIcon(QPainter& painter);

} // namespace orvane::windows

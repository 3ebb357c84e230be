#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace orvane::platform
{

inline constexpr int kTwipsPerPixel = 15;

int TwipsToPixels(int twips);
QRect TwipsRect(int left, int top, int width, int height);
// Places a control inside its parent.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);
// Places a window: its client area at (left, top) of the screen, of the size given. Shown on a
// screen where that place would put part of it off the screen, it is moved onto the screen.
void PlaceWindowTwips(QWidget* window, int left, int top, int width, int height);

// The nearest installed font: "Times New Roman" becomes Liberation Serif (or another serif
// family), "MS Sans Serif" Liberation Sans (or the system's user-interface font), "Fixedsys"
// Liberation Mono (or DejaVu Sans Mono, or the system's fixed-pitch font).
QFont MapFont(const QString& family, double points, bool bold = false, bool italic = false);

// Menus and tool tips are windows of their own, which take the application's font rather than
// that of the window they belong to: this gives them the windows' own, "MS Sans Serif" at 8.25
// points mapped as above, so that a menu is drawn in the family of its menu bar and the controls,
// not in the desktop's. Call once the application object exists.
void UseWindowFontInMenusAndTips();

} // namespace orvane::platform

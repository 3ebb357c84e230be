#pragma once

#include <QString>

class QWidget;

namespace orvane::platform
{

// The least width of a window's client area that shows `caption` whole in its title bar.
//
// Under X the window manager draws the bar: the caption in the bar's bold type, beside room for
// the frame's icon and buttons (up to four, each about as wide as the bar is high) and the space
// around the caption, as much again.
//
// On a Wayland compositor that leaves the frame to the program, the toolkit draws the bar itself:
// the caption in its 14-pixel type, centred over the whole bar, cut off where it reaches the
// minimise, maximise and close buttons at the right (three of 18 pixels, 5 apart, 8 from the
// frame's edge, the caption kept 5 clear of them). Being centred, the caption needs that room on
// both sides; the frame adds 3 pixels at either edge. A compositor that draws its own bars is
// served by the same width, as it cannot be asked what it needs.
int CaptionRoomWidth(const QWidget& window, const QString& caption);

// Keeps a window's caption, however long, readable in a title bar the toolkit draws (on a Wayland
// compositor that leaves the frame to the program): the bar centres the caption and cuts it off at
// both ends where it is wider than the room above, losing its start. The window system is given
// the caption cut at its end to what the bar shows, ended with "…", while the window's own caption
// (what the program and screen readers read) stays whole. Where the compositor draws the bar, or
// under X, the caption goes as it is: the bar there cuts it itself.
void KeepCaptionInTitleBar(QWidget& window);

} // namespace orvane::platform

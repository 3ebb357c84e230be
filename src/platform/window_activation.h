#pragma once

class QWidget;

namespace orvane::platform
{

// Brings a shown window to the front and makes it the active window, as far as the desktop lets a
// program do so.
//
// Under X the window is activated, which brings it to the front. A Wayland compositor lets a
// program only ask for it (with an activation token, where the compositor offers them), and many
// keep the focus where it is and mark the window as wanting attention instead, or ignore the
// request. What every compositor does bring to the front and activate is a window that appears, so
// a window that is on view there but not active is taken off the screen and shown again, besides
// the request.
void BringToFront(QWidget& window);

} // namespace orvane::platform

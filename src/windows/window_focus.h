#pragma once

#include "platform/window_activation.h"

#include <QWidget>

namespace orvane::windows
{

// Gives a window the focus: it becomes the active window, and the focus goes back to the control
// that had it last in that window, or to its first control.
inline void SetWindowFocus(QWidget& window)
{
    window.activateWindow();
    if (QWidget* last = window.focusWidget()) {
        last->setFocus();
    }
}

// Shows a window in front and makes it the active one, bringing it back first where it was
// minimised: the tool windows are not in the task bar, so a minimised one could not be found again
// otherwise.
inline void ShowInFront(QWidget& window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    platform::BringToFront(window);
}

} // namespace orvane::windows

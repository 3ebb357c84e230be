#pragma once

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

} // namespace orvane::windows

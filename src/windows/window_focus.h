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

// Makes a tool window that belongs to no window yet belong to the main window, while that is on
// view, under X (main_window.cpp). The toolkit marks a tool window that belongs to none as
// belonging to the whole program (transient for its window group), and some window managers
// (mutter, xfwm4) stack such a window above every other window of the program: the title search
// would stay above the viewer it opened, even with the viewer active. Tied to the main window, it
// stays above that one alone.
void KeepOverMainWindow(QWidget& window);

// Shows a window in front and makes it the active one, bringing it back first where it was
// minimised: the tool windows are not in the task bar, so a minimised one could not be found again
// otherwise. A tool window is kept over the main window (KeepOverMainWindow).
inline void ShowInFront(QWidget& window)
{
    if (window.windowType() == Qt::Tool) {
        KeepOverMainWindow(window);
    }
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    platform::BringToFront(window);
}

} // namespace orvane::windows

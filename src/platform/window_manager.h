#pragma once

class QWidget;

namespace orvane::platform
{

// What the program tells the window manager of its windows, and asks of it, beyond what the
// toolkit does by itself. On X this goes through the desktop's window manager hints (EWMH); on
// other window systems, where there is no such hint or no way to ask, the calls do nothing and the
// window system decides.

// Keeps a window out of the task bar. The toolkit marks a tool window as such, which some window
// managers read as "not in the task bar" and others do not; the window carries the state "skip
// task bar" (_NET_WM_STATE_SKIP_TASKBAR) each time it is shown, since the window manager drops a
// window's states when it is hidden.
void KeepOffTaskBar(QWidget& window);

// The launch's startup notification (a desktop started the program with an id for it): keeps the
// id (DESKTOP_STARTUP_ID) for StartupWindow. To be called before the application object is made,
// as the toolkit takes the id out of the environment when it connects to the X server; the
// toolkit itself ends the launch's feedback once the first window is shown.
void RememberStartupId();

// Makes `window` the window the launch started: it carries the launch's id (_NET_STARTUP_ID) from
// the moment it is shown, so the window manager knows it as the launched program's and gives it
// the focus the launch was granted rather than keeping it from a window that appears unasked. The
// first window the program shows. On Wayland the toolkit hands the launch's activation token
// (XDG_ACTIVATION_TOKEN) over with the first window's request to be activated.
void StartupWindow(QWidget& window);

// The program's shown window that lies on top of its others, as the window manager stacks them
// (_NET_CLIENT_LIST_STACKING); none where the stacking cannot be read. A window manager gives the
// focus to a window of its own choice when the active one closes, which need not be the one on
// top: openbox passes over tool windows.
QWidget* TopWindow();

} // namespace orvane::platform

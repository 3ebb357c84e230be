#pragma once

namespace orvane::platform
{

// Keeps the program's fixed-size windows out of the maximised and full-screen states on a Wayland
// compositor, where the window's title bar (drawn by the toolkit on compositors that leave it to
// the program) offers a maximise button for every window, and the compositor answers a maximise
// request by giving the window the size of the screen, which it must then take: a window that
// kept its fixed size in a maximised state would break the protocol and be cut off.
//
// A fixed window that is asked to maximise is let out of its fixed size until the compositor's
// answer has been taken, so the answer is honoured at the size given; at once the window asks to
// be restored, and once restored it is fixed at its own size again. A window the compositor makes
// full screen or maximises of its own accord (a command of the compositor's) is restored so too,
// rather than left at its fixed size in the middle of a screen it does not fill. Call once the
// application object exists; calling again, or on another platform, does nothing.
void KeepFixedWindowsUnmaximized();

} // namespace orvane::platform

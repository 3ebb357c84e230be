#pragma once

namespace orvane::platform
{

// Screen readers hear of every window of the program as a window, or of a tool window (one
// kept out of the task bar) as a dialog, named by its caption as it is shown. Without this a
// window built on a plain widget would pass for a part of some other window. Call once the
// application object exists; calling again does nothing.
void ExposeWindowsToScreenReaders();

} // namespace orvane::platform

#pragma once

namespace orvane::platform
{

// The line written to standard error when the program cannot reach a display.
inline constexpr const char* kNoDisplayMessage =
    "orvane: cannot connect to a display: set DISPLAY or WAYLAND_DISPLAY to a running display "
    "server";

// Exit status of the program when it cannot reach a display.
inline constexpr int kNoDisplayStatus = 1;

// Held while the application object connects to the display. Without a display the toolkit would
// print its plugin diagnostics and abort; while a guard lives, its messages are held back, and a
// fatal one ends the program with kNoDisplayMessage and kNoDisplayStatus instead. Release (or the
// end of the guard) hands the held messages on as usual.
class DisplayConnectionGuard final
{
public:
    DisplayConnectionGuard();
    ~DisplayConnectionGuard();
    DisplayConnectionGuard(const DisplayConnectionGuard&) = delete;
    DisplayConnectionGuard& operator=(const DisplayConnectionGuard&) = delete;

    void Release();

private:
    bool released_ = false;
};

} // namespace orvane::platform

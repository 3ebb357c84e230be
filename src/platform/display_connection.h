#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace orvane::platform
{

// The line written to standard error when the program cannot reach a display and the toolkit
// gives no reason of its own.
inline constexpr const char* kNoDisplayMessage =
    "orvane: cannot connect to a display: set DISPLAY or WAYLAND_DISPLAY to a running display "
    "server";

// Exit status of the program when it cannot reach a display.
inline constexpr int kNoDisplayStatus = 1;

// Held while the application object connects to the display. Without a display the toolkit would
// print its plugin diagnostics and abort; while a guard lives, its messages are held back, and a
// fatal one ends the program with one line that names the display platform that could not be
// used and why (DisplayFailureLine), and kNoDisplayStatus, instead. Release (or the
// end of the guard) hands the held messages on as usual.
// The one line that says why the toolkit could not start on a display, from what it reported: the
// messages held before its fatal one, and the fatal one itself (which lists the platforms there
// are). Names the platform asked for and the toolkit's reason where it gave one.
std::string DisplayFailureLine(const QStringList& heldMessages, const QString& fatalMessage);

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

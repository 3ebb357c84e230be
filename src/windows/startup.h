#pragma once

class QApplication;

namespace orvane::windows
{

// The classic look and its light colours for every window, whatever the desktop's theme.
void UseClassicLook(const QApplication& application);

// The start of the program: checks that the database files are there, before any window is shown.
// When they are, shows the title screen and returns true. When one is missing, shows the message
// that says so, ends the program with a failure status and returns false.
bool StartUp();

// The whole program on an application object: the start-up, then the event loop until the main
// window's exit confirmation ends it. Returns the exit status.
int RunProgram(QApplication& application);

} // namespace orvane::windows

#pragma once

#include "fixture_database.h"

#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>
#include <string>
#include <string_view>

namespace orvane::testing
{

// A solve's text as the database stores it with blank fill: the loader trims the fill off the
// last block, so the viewer shows exactly `text` (which must not start or end with a blank).
std::string BlankFilled(std::string_view text);

// What every window test needs: a fixture database as the current directory, message boxes
// recorded and answered instead of shown, the end of the program recorded instead of done, and
// no window left over from the test before.
class WindowTestScope final
{
public:
    WindowTestScope();
    ~WindowTestScope();
    WindowTestScope(const WindowTestScope&) = delete;
    WindowTestScope& operator=(const WindowTestScope&) = delete;

    FixtureDatabase& Database() { return database_; }
    // The exit statuses the program was ended with, in order.
    const QList<int>& EndedWith() const;

private:
    FixtureDatabase database_;
    QString previousDirectory_;
};

// Types `text` into `control` key by key, letters outside ASCII (é) included.
void TypeText(QWidget* control, const QString& text);

// The top-level windows now visible, by object name.
QStringList VisibleWindows();

// Runs the start-up and presses Enter on the title screen's button; true when the main window is
// shown and active afterwards.
bool EnterProgram();

// Enters the program (EnterProgram), then runs `open`, a command of the main window that opens
// `Window`, and waits for that window to become active. The window, or nullptr when the program
// did not start or the window did not open or become active: a test QVERIFYs it.
template <class Window, class Open> Window* EnterAndOpen(Open open)
{
    if (!EnterProgram()) {
        return nullptr;
    }
    open();
    if (!Window::Exists()) {
        return nullptr;
    }
    Window& window = Window::Instance();
    return QTest::qWaitForWindowActive(&window) ? &window : nullptr;
}

} // namespace orvane::testing

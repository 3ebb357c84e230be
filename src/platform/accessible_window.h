#pragma once

#include <QWidget>

namespace orvane::platform
{

// Screen readers hear of every window of the program as a window, or of a tool window (one
// kept out of the task bar) as a dialog, named by its caption as it is shown. Without this a
// window built on a plain widget would pass for a part of some other window. So too: a list view
// as a list of its rows (AccessibleList), a tab bar by its own name with its tabs (AccessibleTabs),
// a combo box by its name rather than its text, a status area as a status bar and an Announcer as
// a notification. Call once the application object exists; calling again does nothing.
void ExposeWindowsToScreenReaders();

// The area of a window's status line, with what lies over it (a progress bar): a status bar to a
// screen reader, which reads its progress only when asked, not at each step as it would a progress
// bar of its own (the window's title comes first).
class StatusArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusArea)
public:
    explicit StatusArea(QWidget* parent);
    ~StatusArea() override;
};

} // namespace orvane::platform

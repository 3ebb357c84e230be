#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace orvane::platform
{

// Tells a screen reader, once and without moving the focus, the outcome of something the user
// started that the window shows away from the focus (a status line, a match selected in another
// window). The window holds a notification that no one sees (an Announcer); it takes the text as
// its name and is shown anew, and a screen reader speaks a notification as it is shown, whatever
// has the focus. A change of name or description is no use for this: a screen reader asks for
// the new text only once it gets to the change, and speaks it only for the control it presents.
// Nothing is said while `window` is not shown.
void Announce(QWidget& window, const QString& text);

// Shows `text` in a window's status line and tells it as Announce does.
void ShowOutcome(QLabel& statusLine, const QString& text);

// The notification of a window that Announce shows: no size, nothing painted, no focus or mouse.
class Announcer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Announcer)
public:
    explicit Announcer(QWidget* window);
    ~Announcer() override;

    void Tell(const QString& text);
};

} // namespace orvane::platform

/*
 * Announce finds the window's own Announcer, making one on first use, and has it Tell the text.
 * ShowOutcome sets a status line's text, then announces it through the line's window.
 */
#include "platform/announcement.h"

#include <QLabel>
#include <QWidget>

namespace orvane::platform
{

Announcer::Announcer(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("Announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    QWidget::hide();
}

Announcer::~Announcer() = default;

void Announcer::Tell(const QString& text)
{
    // Hidden first, so that the same text twice in a row is shown, and spoken, twice.
    hide();
    setAccessibleName(text);
    show();
}

void Announce(QWidget& window, const QString& text)
{
    if (!window.isVisible() || text.isEmpty())
        return;
    // Only direct children are searched, so an Announcer belonging to a child window is never
    // taken for this window's own.
    auto* announcer = window.findChild<Announcer*>(QString(), Qt::FindDirectChildrenOnly);
    if (announcer == nullptr)
        announcer = new Announcer(&window);
    announcer->Tell(text);
}

void ShowOutcome(QLabel& statusLine, const QString& text)
{
    statusLine.setText(text);
    if (QWidget* const window = statusLine.window())
        Announce(*window, text);
}

} // namespace orvane::platform

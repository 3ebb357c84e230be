#include "platform/announcement.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace orvane::platform
{

namespace
{

// The control a screen reader presents as the one with the focus: the text field of an editable
// combo box, which takes its keys, rather than the box around it.
QWidget* FocusedControl(QWidget& window)
{
    QWidget* focus = window.focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo != nullptr && combo->lineEdit())
        return combo->lineEdit();
    return focus;
}

} // namespace

void Announce(QWidget& window, const QString& text)
{
    QWidget* const control = FocusedControl(window);
    if (control == nullptr || text.isEmpty())
        return;
    const QString own = control->accessibleDescription();
    // Given back each time, so the same outcome twice in a row is two changes, spoken twice.
    control->setAccessibleDescription(text);
    control->setAccessibleDescription(own);
}

void ShowOutcome(QLabel& statusLine, const QString& text)
{
    statusLine.setText(text);
    if (QWidget* const window = statusLine.window())
        Announce(*window, text);
}

} // namespace orvane::platform

#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace orvane::platform
{

// Tells a screen reader, once and without moving the focus, the outcome of something the user
// started that the window shows away from the focus (a status line, a match selected in another
// window): as a change of the accessible description of the control that has the focus in
// `window`, which a screen reader speaks for the control it presents, then given back at once.
// The controls that take the focus have no description of their own, and a screen reader speaks
// no change to an empty one, so the way back is silent. Nothing is said while no control of
// `window` has the focus.
void Announce(QWidget& window, const QString& text);

// Shows `text` in a window's status line and tells it as Announce does.
void ShowOutcome(QLabel& statusLine, const QString& text);

} // namespace orvane::platform

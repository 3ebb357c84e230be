#pragma once

#include <QString>

class QWidget;

namespace orvane::platform
{

// Tells a screen reader, once and without moving the focus, the outcome of something the user
// started that the window shows away from the focus (a status line, a match selected in another
// window): as a change of the accessible description of the control that has the focus in
// `window`, which a screen reader speaks for the control it presents, then given back to the
// control's own at once. A screen reader speaks no change to an empty description, so a control
// without one is silent on the way back; one with its own would be read again, and is left
// described by the outcome instead. Nothing is said while no control of `window` has the focus.
void Announce(QWidget& window, const QString& text);

} // namespace orvane::platform

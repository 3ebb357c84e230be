#include "platform/key_codes.h"

#include <QKeyEvent>

namespace orvane::platform
{

int KeyPressCode(const QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kKeyEnter;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    default:
        break;
    }

    // Ctrl with a letter types a control character whatever the keyboard layout puts in the
    // event's text, which synthetic and offscreen key events often leave empty.
    const bool control =
        modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
    if (control && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    if (control)
        return 0;

    const QString text = event->text();
    if (text.size() == 1 && text.front().unicode() >= 0x20 && text.front().unicode() != 0x7F)
        return text.front().unicode();
    if (text.isEmpty() && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z && !modifiers.testFlag(Qt::ShiftModifier))
            return key - Qt::Key_A + 'a';
        return key;
    }
    return 0;
}

} // namespace orvane::platform

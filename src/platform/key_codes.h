#pragma once

class QKeyEvent;

namespace orvane::platform
{

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyCtrlF = 6;

// The character code a key press types: 13 for Enter and Return, 1 to 26 for Ctrl with a letter
// (6 for Ctrl+F), 27 for Esc, 8 for Backspace, 9 for Tab, the character for a printable key, 0
// when it types nothing (arrows, function keys, a modifier alone).
int KeyPressCode(const QKeyEvent* event);

} // namespace orvane::platform

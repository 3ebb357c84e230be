#pragma once

class QStyle;

namespace orvane::platform
{

// The classic desktop look the windows are laid out for: a frame's caption on its border line,
// chiselled buttons and tabs. Null where the toolkit has no such style.
//
// It draws exactly as the toolkit's classic style does. Only the arrow of a menu bar's overflow
// button, which is shown only when the menus do not fit the bar, is read from its image files when
// it is first painted rather than when the bar is made: reading an image file makes the toolkit
// load every image format it has a plugin for, which would cost each window with a menu bar that
// much when it is first made.
QStyle* MakeClassicStyle();

} // namespace orvane::platform

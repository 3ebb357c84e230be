#pragma once

class QWidget;

namespace orvane::platform
{

// Keeps a window on its screen: each time it is shown, a window whose frame would reach past the
// screen's available area is moved into it, as little as it takes; one larger than the area is
// put at its top left corner. A window that fits keeps the place it was given.
void KeepOnScreen(QWidget* window);

} // namespace orvane::platform

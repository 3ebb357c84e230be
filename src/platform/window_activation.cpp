/*
 * On Wayland a shown but inactive window is hidden and shown again before activation is asked;
 * elsewhere, activation alone.
 */
#include "platform/window_activation.h"

#include <QGuiApplication>
#include <QWidget>

namespace orvane::platform
{

using namespace Qt::StringLiterals;

void BringToFront(QWidget& window)
{
    if (QGuiApplication::platformName() == "wayland"_L1 && window.isVisible() &&
        !window.isActiveWindow()) {
        window.hide();
        window.show();
    }
    window.activateWindow();
}

} // namespace orvane::platform

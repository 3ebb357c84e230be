#include "platform/fixed_window_states.h"

#include <QEvent>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace orvane::platform
{
namespace
{

using namespace Qt::StringLiterals;

constexpr Qt::WindowStates kScreenFilling = Qt::WindowMaximized | Qt::WindowFullScreen;
// The fixed size of a window let out of it, kept on the window until it is restored.
constexpr const char* kFixedSizeProperty = "orvaneFixedSize";
// Set while a window filling the screen waits to be shown so before it asks to be restored.
constexpr const char* kRestoreProperty = "orvaneRestorePending";

bool IsFixedSize(const QWindow& window)
{
    return window.minimumSize() == window.maximumSize() && !window.minimumSize().isEmpty();
}

// The window asked to fill the screen (by the title bar's button or by the program): until the
// compositor's answer has been taken, the window may take the size the answer gives. The request
// has gone out already; the answer is read later, after this.
void LetOutOfFixedSize(QWindow* window, Qt::WindowState state)
{
    if (!(state & kScreenFilling) || !IsFixedSize(*window))
        return;
    window->setProperty(kFixedSizeProperty, window->maximumSize());
    window->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// The compositor's answer has been taken: a window in a screen-filling state is to ask to be
// restored once it has been shown in that state (a compositor takes a request to restore a window
// whose new state it has not seen yet as one for the state it already has); a restored window is
// fixed at its own size again.
void FollowCompositorState(QWindow* window)
{
    const QVariant fixed = window->property(kFixedSizeProperty);
    if (!fixed.isValid())
        return;
    if (window->windowStates() & kScreenFilling) {
        window->setProperty(kRestoreProperty, true);
        return;
    }
    window->setProperty(kFixedSizeProperty, QVariant());
    window->setMaximumSize(fixed.toSize());
}

class ScreenFillingRefuser final : public QObject
{
public:
    explicit ScreenFillingRefuser(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && !window->property(kWatchedProperty).toBool()) {
                window->setProperty(kWatchedProperty, true);
                // Direct: the state a request asks for is announced as the request goes out,
                // before the compositor can answer it.
                connect(
                    window, &QWindow::windowStateChanged, window,
                    [window](Qt::WindowState state) { LetOutOfFixedSize(window, state); },
                    Qt::DirectConnection);
            }
        } else if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->property(kRestoreProperty).toBool()) {
                window->setProperty(kRestoreProperty, QVariant());
                // Queued: the window is painted and shown in its new state as the expose is
                // handled, and asks to be restored after.
                QMetaObject::invokeMethod(
                    window,
                    [window] { window->setWindowStates(window->windowStates() & ~kScreenFilling); },
                    Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            if (auto* window = qobject_cast<QWindow*>(watched)) {
                // The compositor may put a window in a screen-filling state unasked, by a command
                // of its own (full screen, maximise); that is answered as the window's own request.
                if (!window->property(kFixedSizeProperty).isValid())
                    LetOutOfFixedSize(window, window->windowState());
                FollowCompositorState(window);
            }
        }
        return false;
    }

private:
    static constexpr const char* kWatchedProperty = "orvaneStatesWatched";
};

} // namespace

void KeepFixedWindowsUnmaximized()
{
    static bool installed = false;
    if (installed || QGuiApplication::platformName() != "wayland"_L1)
        return;
    installed = true;
    auto* application = QGuiApplication::instance();
    application->installEventFilter(new ScreenFillingRefuser(application));
}

} // namespace orvane::platform

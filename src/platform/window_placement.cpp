#include "platform/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace orvane::platform
{
namespace
{

// Where a frame of `size` starting at `start` must start to lie within [areaStart, areaStart +
// areaSize): unchanged when it does, moved in by the least when it does not, at the area's start
// when it is larger.
int IntoArea(int start, int size, int areaStart, int areaSize)
{
    if (size >= areaSize) {
        return areaStart;
    }
    return std::clamp(start, areaStart, areaStart + areaSize - size);
}

// The frame the window manager puts around a window. Until the window has been on the screen its
// own frame is unknown; that of another of the program's windows on the screen stands in for it.
QMargins FrameMargins(const QWidget& window)
{
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        return {};
    }
    if (const QWindow* handle = window.windowHandle(); handle && !handle->frameMargins().isNull()) {
        return handle->frameMargins();
    }
    for (const QWindow* other : QGuiApplication::topLevelWindows()) {
        if (other->isVisible() && !other->frameMargins().isNull()) {
            return other->frameMargins();
        }
    }
    return {};
}

void MoveOntoScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QMargins margins = FrameMargins(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    const QPoint place(IntoArea(frame.left(), frame.width(), area.left(), area.width()),
                       IntoArea(frame.top(), frame.height(), area.top(), area.height()));
    if (place != frame.topLeft()) {
        // The client area is placed inside the frame just measured. QWidget::move would take off
        // the frame the widget last recorded instead, and that is none when the window manager
        // moved the window before it had framed it: the client would land where the frame should.
        window.setGeometry(QRect(place + QPoint(margins.left(), margins.top()), window.size()));
    }
}

// Whether the window manager has put its frame around the window, so that its size is known.
bool FrameKnown(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return window.windowFlags().testFlag(Qt::FramelessWindowHint) ||
           (handle != nullptr && !handle->frameMargins().isNull());
}

// Checks the window when it is shown, with its frame as far as it is known, and again as it comes
// on the screen and moves there, until the window manager has framed it; from then on the user
// places it.
class ScreenKeeper final : public QObject
{
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            MoveOntoScreen(*window_);
            if (QWindow* handle = window_->windowHandle(); handle && handle != handle_) {
                handle_ = handle;
                handle->installEventFilter(this);
            }
            framing_ = true;
        } else if (framing_ && ((watched == handle_ && event->type() == QEvent::Expose) ||
                                (watched == window_ && event->type() == QEvent::Move))) {
            if (handle_ != nullptr && handle_->isExposed() && FrameKnown(*window_)) {
                framing_ = false;
                MoveOntoScreen(*window_);
            }
        }
        return false;
    }

private:
    QWidget* const window_;
    QPointer<QWindow> handle_;
    bool framing_ = false;
};

} // namespace

void KeepOnScreen(QWidget* window)
{
    new ScreenKeeper(window);
}

} // namespace orvane::platform

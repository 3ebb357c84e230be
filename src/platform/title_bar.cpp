#include "platform/title_bar.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace orvane::platform
{
namespace
{

using namespace Qt::StringLiterals;

int WindowManagerCaptionRoom(const QWidget& window, const QString& caption)
{
    constexpr int kTitleBarButtons = 4;
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int barHeight = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(titleFont).horizontalAdvance(caption) + (kTitleBarButtons + 1) * barHeight;
}

// The toolkit's own title bar (see the header).
constexpr int kCaptionPixels = 14;
constexpr int kButtonWidth = 18;
constexpr int kButtonSpacing = 5;
constexpr int kButtonsRightMargin = 8;
constexpr int kFrameEdge = 3;
constexpr int kButtons = 3;
// From the caption's right end to the bar's right edge.
constexpr int kRightRoom = kButtonSpacing + kButtons * kButtonWidth +
                           (kButtons - 1) * kButtonSpacing + kButtonsRightMargin;

QFont ToolkitCaptionFont()
{
    QFont titleFont = QGuiApplication::font();
    titleFont.setPixelSize(kCaptionPixels);
    return titleFont;
}

int ToolkitCaptionRoom(const QString& caption)
{
    const int text = QFontMetrics(ToolkitCaptionFont()).horizontalAdvance(caption);
    return text + 2 * kRightRoom - 2 * kFrameEdge;
}

// Keeps the caption that the window system shows within the toolkit's title bar (see the header).
// The caption the toolkit hands the window system is read as the window's caption changes; the
// bar's room is known once the window is shown with its frame.
class CaptionEllipsis final : public QObject
{
public:
    explicit CaptionEllipsis(QWidget& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_) {
            if (event->type() == QEvent::WindowTitleChange) {
                if (const QWindow* handle = window_.windowHandle())
                    shownCaption_ = handle->title();
                cut_ = false;
                Fit();
            } else if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
                Watch();
                Fit();
            }
        } else if (watched == handle_) {
            // The frame's room is known once the toolkit has made the bar, which no event of its
            // own tells: each event of the window is a moment to look.
            Fit();
        }
        return false;
    }

private:
    void Watch()
    {
        QWindow* handle = window_.windowHandle();
        if (handle == nullptr || handle == handle_)
            return;
        handle_ = handle;
        handle->installEventFilter(this);
        if (!cut_)
            shownCaption_ = handle->title();
    }

    void Fit()
    {
        QWindow* handle = window_.windowHandle();
        // Only a frame the toolkit draws has room the program knows.
        if (handle == nullptr || handle->frameMargins().top() <= 0)
            return;
        const int room = window_.width() + 2 * kFrameEdge - 2 * kRightRoom;
        const QString fitting = QFontMetrics(ToolkitCaptionFont())
                                    .elidedText(shownCaption_, Qt::ElideRight, std::max(room, 0));
        if (fitting == shownCaption_ && !cut_)
            return;
        cut_ = fitting != shownCaption_;
        if (handle->title() != fitting)
            handle->setTitle(fitting);
    }

    QWidget& window_;
    QPointer<QWindow> handle_;
    // The caption as the toolkit gave it to the window system, whole.
    QString shownCaption_;
    // Whether the window system has been given the caption cut short.
    bool cut_ = false;
};

} // namespace

int CaptionRoomWidth(const QWidget& window, const QString& caption)
{
    if (QGuiApplication::platformName() == "wayland"_L1)
        return ToolkitCaptionRoom(caption);
    return WindowManagerCaptionRoom(window, caption);
}

void KeepCaptionInTitleBar(QWidget& window)
{
    if (QGuiApplication::platformName() == "wayland"_L1)
        new CaptionEllipsis(window);
}

} // namespace orvane::platform

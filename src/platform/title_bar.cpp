#include "platform/title_bar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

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

int ToolkitCaptionRoom(const QString& caption)
{
    constexpr int kCaptionPixels = 14;
    constexpr int kButtonWidth = 18;
    constexpr int kButtonSpacing = 5;
    constexpr int kButtonsRightMargin = 8;
    constexpr int kFrameEdge = 3;
    constexpr int kButtons = 3;
    // From the caption's right end to the bar's right edge.
    constexpr int kRightRoom = kButtonSpacing + kButtons * kButtonWidth +
                               (kButtons - 1) * kButtonSpacing + kButtonsRightMargin;
    QFont titleFont = QGuiApplication::font();
    titleFont.setPixelSize(kCaptionPixels);
    const int text = QFontMetrics(titleFont).horizontalAdvance(caption);
    return text + 2 * kRightRoom - 2 * kFrameEdge;
}

} // namespace

int CaptionRoomWidth(const QWidget& window, const QString& caption)
{
    if (QGuiApplication::platformName() == "wayland"_L1)
        return ToolkitCaptionRoom(caption);
    return WindowManagerCaptionRoom(window, caption);
}

} // namespace orvane::platform

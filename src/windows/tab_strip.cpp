#include "windows/tab_strip.h"

#include "platform/accessible_items.h"

#include <QEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace orvane::windows
{

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent)
{
    // The pane draws the line under the tabs itself.
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(false);
    // A click on a tab takes the focus, as Tab does.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QTabBar::currentChanged, this, [this](int index) { emit Click(index + 1); });
}

bool TabStrip::event(QEvent* event)
{
    const bool accessKey = event->type() == QEvent::Shortcut;
    const bool handled = QTabBar::event(event);
    if (accessKey && handled) {
        emit AccessKey(currentIndex() + 1);
    }
    return handled;
}

void TabStrip::focusInEvent(QFocusEvent* event)
{
    QTabBar::focusInEvent(event);
    // The selected tab is told after the strip, so that a screen reader names the tab as well as
    // the strip, as it does when the arrow keys select another.
    platform::AfterFocusIsTold(
        *this, [this] { platform::TellPart(*this, currentIndex(), QAccessible::Focus); });
}

void TabStrip::paintEvent(QPaintEvent* event)
{
    {
        QStylePainter painter(this);
        QStyleOptionTabWidgetFrame pane;
        pane.initFrom(this);
        const int tabsHeight = count() > 0 ? tabRect(0).height() : 0;
        const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
        pane.rect = QRect(0, tabsHeight - overlap, width(), height() - tabsHeight + overlap);
        pane.shape = shape();
        pane.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        pane.tabBarSize = QSize(tabRect(count() - 1).right() + 1, tabsHeight);
        pane.tabBarRect = QRect(0, 0, pane.tabBarSize.width(), tabsHeight);
        pane.selectedTabRect = tabRect(currentIndex());
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, pane);
    }
    QTabBar::paintEvent(event);
}

} // namespace orvane::windows

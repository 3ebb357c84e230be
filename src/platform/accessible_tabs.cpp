/*
 * Answers each screen-reader question about a tab from the QTabBar at the moment it is asked. The
 * tab list gives the count, the tab under a point and the focused tab. A tab is named by its
 * accessible tab name when it has one, else by its caption with the access key's marks taken out.
 * It is selected when it is the current tab, and pressing it makes it current.
 */
#include "platform/accessible_tabs.h"

#include <QTabBar>

namespace orvane::platform
{

namespace
{

class AccessibleTab final : public AccessibleItem
{
public:
    AccessibleTab(QTabBar* tabs, int index) : AccessibleItem(tabs, index, QAccessible::PageTab) {}

    QRect rect() const override
    {
        // A tab past the bar's count has no rectangle.
        if (!isValid())
            return {};
        const QRect shown = Tabs()->tabRect(Index());
        return {Tabs()->mapToGlobal(shown.topLeft()), shown.size()};
    }

protected:
    QString Name() const override
    {
        if (QString named = Tabs()->accessibleTabName(Index()); !named.isEmpty())
            return named;
        QString caption = Tabs()->tabText(Index());
        // "&&" is a shown &; a single & marks the access key.
        caption.replace(QLatin1String("&&"), QStringLiteral("\u0001"));
        caption.remove(QLatin1Char('&'));
        caption.replace(QChar(1), QLatin1Char('&'));
        return caption;
    }

    void State(QAccessible::State& state) const override
    {
        state.selected = Tabs()->currentIndex() == Index();
        // Only the current tab can read focused, and only while the bar has the focus.
        state.focused = state.selected && Tabs()->hasFocus();
        state.disabled = !Tabs()->isTabEnabled(Index());
    }

    void Press() override { Tabs()->setCurrentIndex(Index()); }

private:
    QTabBar* Tabs() const { return static_cast<QTabBar*>(TheWidget()); }
};

} // namespace

AccessibleTabs::AccessibleTabs(QTabBar* tabs) : AccessibleItems(tabs, QAccessible::PageTabList) {}

QTabBar* AccessibleTabs::Tabs() const
{
    return static_cast<QTabBar*>(widget());
}

QString AccessibleTabs::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && Tabs()->accessibleName().isEmpty()) {
        // With no tabs currentIndex is -1, child() gives null and the name is empty.
        const QAccessibleInterface* selected = child(Tabs()->currentIndex());
        return selected != nullptr ? selected->text(t) : QString();
    }
    return AccessibleItems::text(t);
}

int AccessibleTabs::ItemCount() const
{
    return Tabs()->count();
}

QAccessibleInterface* AccessibleTabs::MakeItem(int index) const
{
    return new AccessibleTab(Tabs(), index);
}

int AccessibleTabs::ItemAt(QPoint point) const
{
    return Tabs()->tabAt(point);
}

int AccessibleTabs::FocusedItem() const
{
    // -1 while the bar lacks the focus.
    return Tabs()->hasFocus() ? Tabs()->currentIndex() : -1;
}

} // namespace orvane::platform

#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QTabBar;

namespace orvane::platform
{

// A tab bar as a screen reader sees it: a page tab list named by its own accessible name (the
// toolkit's is named by the selected tab, as this one is without a name of its own), whose child i
// is tab i, a page tab named by its caption without the access key's &, selected when it is the
// current tab, with one action, press, which selects it as a click does.
class AccessibleTabs final : public QAccessibleWidget
{
public:
    explicit AccessibleTabs(QTabBar* tabs);
    ~AccessibleTabs() override;
    AccessibleTabs(const AccessibleTabs&) = delete;
    AccessibleTabs& operator=(const AccessibleTabs&) = delete;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    QTabBar* Tabs() const;

    // The interfaces made for tabs, by tab.
    mutable QHash<int, QAccessible::Id> tabs_;
};

} // namespace orvane::platform

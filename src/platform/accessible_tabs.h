#pragma once

#include "platform/accessible_items.h"

class QTabBar;

namespace orvane::platform
{

// A tab bar as a screen reader sees it: a page tab list named by its own accessible name (the
// toolkit's is named by the selected tab, as this one is without a name of its own), whose child
// i is tab i, a page tab named by its caption without the access key's &, selected when it is the
// current tab, whose press action selects it as a click does.
class AccessibleTabs final : public AccessibleItems
{
public:
    explicit AccessibleTabs(QTabBar* tabs);

    QString text(QAccessible::Text t) const override;

protected:
    int ItemCount() const override;
    QAccessibleInterface* MakeItem(int index) const override;
    int ItemAt(QPoint point) const override;
    int FocusedItem() const override;

private:
    QTabBar* Tabs() const;
};

} // namespace orvane::platform

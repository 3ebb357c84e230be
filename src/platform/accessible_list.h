#pragma once

#include "platform/accessible_items.h"

namespace orvane::platform
{

class UniformListView;

// A list view as a screen reader sees it: a list whose child r is row r, a list item named by its
// text, selected as the row is, with the press action of UniformListView::PressRow (what a
// double-click does).
class AccessibleList final : public AccessibleItems
{
public:
    explicit AccessibleList(UniformListView* view);

protected:
    int ItemCount() const override;
    QAccessibleInterface* MakeItem(int index) const override;
    int ItemAt(QPoint point) const override;
    int FocusedItem() const override;

private:
    UniformListView* View() const;
};

} // namespace orvane::platform

#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace orvane::platform
{

class UniformListView;

// A list view as a screen reader sees it: a list whose children are its rows, row r being child
// r, each a list item named by its text, selectable and focusable, with one action, "press",
// which does what a double-click on the row does (UniformListView::PressRow). A row's interface
// is made the first time a screen reader asks for it and kept while the list lives, so a list of a
// million rows costs nothing for the rows no one has visited.
class AccessibleList final : public QAccessibleWidget
{
public:
    explicit AccessibleList(UniformListView* view);
    ~AccessibleList() override;
    AccessibleList(const AccessibleList&) = delete;
    AccessibleList& operator=(const AccessibleList&) = delete;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    UniformListView* View() const;

    // The interfaces made for rows, by row.
    mutable QHash<int, QAccessible::Id> rows_;
};

} // namespace orvane::platform

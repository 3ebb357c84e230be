/*
 * Answers each screen-reader question about a row from the UniformListView and its model at the
 * moment it is asked. A row is addressed by its number under the view's root index, in the view's
 * model column. Its rectangle, name and state come from that model index, and pressing it goes to
 * the view's PressRow. The list gives the row count, the row under a point and the focused row
 * from the same view.
 */
#include "platform/accessible_list.h"

#include "platform/uniform_list_view.h"

namespace orvane::platform
{

namespace
{

class AccessibleRow final : public AccessibleItem
{
public:
    AccessibleRow(UniformListView* view, int row) : AccessibleItem(view, row, QAccessible::ListItem)
    {
    }

    QRect rect() const override
    {
        const QModelIndex index = ModelIndex();
        if (!index.isValid())
            return {};
        const QRect shown = View()->visualRect(index);
        // visualRect is in viewport coordinates, so the viewport maps it to the screen.
        return {View()->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }

protected:
    QString Name() const override { return ModelIndex().data(Qt::DisplayRole).toString(); }

    void State(QAccessible::State& state) const override
    {
        const QModelIndex index = ModelIndex();
        const UniformListView* view = View();
        state.selected = view->selectionModel()->isSelected(index);
        // A current row is told focused only while the view itself has the focus.
        state.focused = view->currentIndex() == index && view->hasFocus();
        // A row scrolled out of the viewport reads offscreen, although it is still a child.
        state.offscreen = !view->viewport()->rect().intersects(view->visualRect(index));
    }

    void Press() override { View()->PressRow(Index()); }

private:
    UniformListView* View() const { return static_cast<UniformListView*>(TheWidget()); }

    QModelIndex ModelIndex() const
    {
        const UniformListView* view = View();
        // Without the view or a model the index is invalid: rect gives an empty rectangle and Name
        // an empty text.
        if (view == nullptr || view->model() == nullptr)
            return {};
        return view->model()->index(Index(), view->modelColumn(), view->rootIndex());
    }
};

} // namespace

AccessibleList::AccessibleList(UniformListView* view) : AccessibleItems(view, QAccessible::List) {}

UniformListView* AccessibleList::View() const
{
    return static_cast<UniformListView*>(widget());
}

int AccessibleList::ItemCount() const
{
    const UniformListView* view = View();
    // A view with no model has no rows.
    return view->model() == nullptr ? 0 : view->model()->rowCount(view->rootIndex());
}

QAccessibleInterface* AccessibleList::MakeItem(int index) const
{
    return new AccessibleRow(View(), index);
}

int AccessibleList::ItemAt(QPoint point) const
{
    const UniformListView* view = View();
    // The point is in the view's coordinates; indexAt wants the viewport's.
    const QModelIndex index = view->indexAt(view->viewport()->mapFrom(view, point));
    return index.isValid() ? index.row() : -1;
}

int AccessibleList::FocusedItem() const
{
    const UniformListView* view = View();
    // -1 when the view lacks the focus or has no current row.
    return view->hasFocus() && view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

} // namespace orvane::platform

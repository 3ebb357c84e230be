#include "platform/accessible_list.h"

#include "platform/uniform_list_view.h"

#include <QPointer>
#include <QWindow>

namespace orvane::platform
{

namespace
{

// One row of a list view. It holds the view weakly and its row number, and reads everything else
// from the view when asked, so it never tells a stale text or state.
class AccessibleRow final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleRow(UniformListView* view, int row) : view_(view), row_(row) {}

    bool isValid() const override { return Index().isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return view_ == nullptr ? nullptr : view_->window()->windowHandle();
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return {};
        return Index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}

    QRect rect() const override
    {
        const QModelIndex index = Index();
        if (!index.isValid())
            return {};
        const QRect shown = view_->visualRect(index);
        return {view_->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex index = Index();
        if (!index.isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = view_->selectionModel()->isSelected(index);
        state.focused = view_->currentIndex() == index && view_->hasFocus();
        state.invisible = !view_->isVisible();
        state.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(index));
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && isValid())
            view_->PressRow(row_);
    }
    QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

    int Row() const { return row_; }
    const UniformListView* View() const { return view_.data(); }

private:
    QModelIndex Index() const
    {
        if (view_ == nullptr || view_->model() == nullptr)
            return {};
        return view_->model()->index(row_, view_->modelColumn(), view_->rootIndex());
    }

    QPointer<UniformListView> view_;
    int row_;
};

} // namespace

AccessibleList::AccessibleList(UniformListView* view) : QAccessibleWidget(view, QAccessible::List)
{
}

AccessibleList::~AccessibleList()
{
    for (const QAccessible::Id id : std::as_const(rows_))
        QAccessible::deleteAccessibleInterface(id);
}

UniformListView* AccessibleList::View() const
{
    return static_cast<UniformListView*>(widget());
}

int AccessibleList::childCount() const
{
    const UniformListView* view = View();
    return view->model() == nullptr ? 0 : view->model()->rowCount(view->rootIndex());
}

QAccessibleInterface* AccessibleList::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = rows_.constFind(index); found != rows_.cend())
        return QAccessible::accessibleInterface(*found);
    auto* row = new AccessibleRow(View(), index);
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int AccessibleList::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const AccessibleRow*>(child);
    return row != nullptr && row->View() == View() ? row->Row() : -1;
}

QAccessibleInterface* AccessibleList::childAt(int x, int y) const
{
    const UniformListView* view = View();
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* AccessibleList::focusChild() const
{
    const UniformListView* view = View();
    if (!view->hasFocus() || !view->currentIndex().isValid())
        return nullptr;
    return child(view->currentIndex().row());
}

} // namespace orvane::platform

/*
 * Builds each part's interface lazily and keeps it for later calls. child() makes an
 * AccessibleItem through MakeItem the first time an index is asked for, registers it with the
 * toolkit and stores the returned id in items_, so a later call returns the same interface.
 * childAt and focusChild map a point or the focus to an index and go through child(). Each item
 * finds its parent by asking the toolkit for its widget's interface, and checks itself against
 * that parent's child count.
 */
#include "platform/accessible_items.h"

#include <QMetaObject>
#include <QWidget>
#include <QWindow>

namespace orvane::platform
{

void TellPart(QWidget& widget, int part, QAccessible::Event event)
{
    if (part < 0)
        return;
    QAccessibleEvent told(&widget, event);
    told.setChild(part);
    QAccessible::updateAccessibility(&told);
}

void AfterFocusIsTold(QWidget& widget, std::function<void()> then)
{
    if (!QAccessible::isActive())
        return;
    // Queued with the widget as context: the call runs after the focus-in handler has returned,
    // and is dropped if the widget is destroyed first.
    QMetaObject::invokeMethod(
        &widget,
        [&widget, then = std::move(then)] {
            // The focus may have moved on while the call waited in the queue.
            if (widget.hasFocus())
                then();
        },
        Qt::QueuedConnection);
}

AccessibleItems::AccessibleItems(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

AccessibleItems::~AccessibleItems()
{
    // Every interface child() registered is removed from the toolkit here.
    for (const QAccessible::Id id : std::as_const(items_))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* AccessibleItems::child(int index) const
{
    if (index < 0 || index >= ItemCount())
        return nullptr;
    if (const auto found = items_.constFind(index); found != items_.cend())
        return QAccessible::accessibleInterface(*found);
    // Made once per index; the toolkit's registry holds the interface from here on, and items_
    // keeps only its id.
    QAccessibleInterface* item = MakeItem(index);
    items_.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int AccessibleItems::indexOfChild(const QAccessibleInterface* child) const
{
    // An item of another widget of the same kind has the same type, so the widget is compared too.
    const auto* item = dynamic_cast<const AccessibleItem*>(child);
    return item != nullptr && item->Widget() == widget() ? item->Index() : -1;
}

QAccessibleInterface* AccessibleItems::childAt(int x, int y) const
{
    // The screen reader gives screen coordinates; ItemAt wants the widget's own.
    const int index = ItemAt(widget()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? child(index) : nullptr;
}

QAccessibleInterface* AccessibleItems::focusChild() const
{
    const int index = FocusedItem();
    return index >= 0 ? child(index) : nullptr;
}

AccessibleItem::AccessibleItem(QWidget* widget, int index, QAccessible::Role role)
    : widget_(widget), index_(index), role_(role)
{
}

bool AccessibleItem::isValid() const
{
    const QAccessibleInterface* items = parent();
    // A part past the end turns invalid: a list that shrinks from 10 rows to 5 makes item 7
    // invalid.
    return items != nullptr && index_ < items->childCount();
}

QWindow* AccessibleItem::window() const
{
    // widget_ is a QPointer and reads null once the widget is destroyed.
    return widget_ == nullptr ? nullptr : widget_->window()->windowHandle();
}

QAccessibleInterface* AccessibleItem::parent() const
{
    return widget_ == nullptr ? nullptr : QAccessible::queryAccessibleInterface(widget_.data());
}

QString AccessibleItem::text(QAccessible::Text t) const
{
    return t == QAccessible::Name && isValid() ? Name() : QString();
}

QAccessible::State AccessibleItem::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.invisible = !widget_->isVisible();
    // Reached only while the part is valid, as State requires.
    State(state);
    return state;
}

void* AccessibleItem::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

void AccessibleItem::doAction(const QString& actionName)
{
    if (actionName == pressAction() && isValid())
        Press();
}

} // namespace orvane::platform

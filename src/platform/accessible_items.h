#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <functional>

namespace orvane::platform
{

// Tells a screen reader that `event` happened to part `part` of `widget` (its child `part`, as
// AccessibleItems numbers them); nothing for a part below 0.
void TellPart(QWidget& widget, int part, QAccessible::Event event);

// Runs `then` once `widget`, which has just taken the focus, has been told focused to a screen
// reader, if it still has the focus; nothing without a screen reader. A widget is told focused
// only after its focus-in handler returns, and a screen reader stays on what it was told last: a
// widget whose focus lies on one of its parts (a list's row, a tab bar's tab) tells that part here.
void AfterFocusIsTold(QWidget& widget, std::function<void()> then);

// A widget whose parts a screen reader meets as its children: a list's rows, a tab bar's tabs.
// Part i is child i, an interface of its own (an AccessibleItem) made the first time a screen
// reader asks for it and kept while the widget lives, so that a widget of a million parts costs
// nothing for the parts no one has visited.
class AccessibleItems : public QAccessibleWidget
{
public:
    AccessibleItems(QWidget* widget, QAccessible::Role role);
    ~AccessibleItems() override;
    AccessibleItems(const AccessibleItems&) = delete;
    AccessibleItems& operator=(const AccessibleItems&) = delete;

    int childCount() const override { return ItemCount(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

protected:
    virtual int ItemCount() const = 0;
    // A new interface for part `index`, which is one.
    virtual QAccessibleInterface* MakeItem(int index) const = 0;
    // The part at `point` of the widget, or -1.
    virtual int ItemAt(QPoint point) const = 0;
    // The part that has the focus, or -1.
    virtual int FocusedItem() const = 0;

private:
    // The interfaces made for parts, by part.
    mutable QHash<int, QAccessible::Id> items_;
};

// One part of such a widget, read from the widget whenever asked, so that it never tells a stale
// text or state: it holds the widget weakly and its number. It has no children, and one action,
// press, which does what a click on the part does (or, where a double-click opens it, that).
class AccessibleItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleItem(QWidget* widget, int index, QAccessible::Role role);
    AccessibleItem(const AccessibleItem&) = delete;
    AccessibleItem& operator=(const AccessibleItem&) = delete;

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
    QAccessible::Role role() const override { return role_; }
    // Focusable and selectable, else what State says; invalid once the part is gone.
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

    const QWidget* Widget() const { return widget_.data(); }
    int Index() const { return index_; }

protected:
    QWidget* TheWidget() const { return widget_.data(); }

    // What the part says, is and does, asked only while it is valid.
    virtual QString Name() const = 0;
    virtual void State(QAccessible::State& state) const = 0;
    virtual void Press() = 0;

private:
    QPointer<QWidget> widget_;
    int index_;
    QAccessible::Role role_;
};

} // namespace orvane::platform

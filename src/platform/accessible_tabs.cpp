#include "platform/accessible_tabs.h"

#include <QPointer>
#include <QTabBar>
#include <QWindow>

namespace orvane::platform
{

namespace
{

// One tab of a tab bar, read from the bar whenever asked.
class AccessibleTab final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleTab(QTabBar* tabs, int index) : tabs_(tabs), index_(index) {}

    bool isValid() const override { return tabs_ != nullptr && index_ < tabs_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return tabs_ == nullptr ? nullptr : tabs_->window()->windowHandle();
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(tabs_.data());
    }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        if (QString named = tabs_->accessibleTabName(index_); !named.isEmpty())
            return named;
        QString caption = tabs_->tabText(index_);
        // "&&" is a shown &; a single & marks the access key.
        caption.replace(QLatin1String("&&"), QStringLiteral("\u0001"));
        caption.remove(QLatin1Char('&'));
        caption.replace(QChar(1), QLatin1Char('&'));
        return caption;
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect shown = tabs_->tabRect(index_);
        return {tabs_->mapToGlobal(shown.topLeft()), shown.size()};
    }

    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = tabs_->currentIndex() == index_;
        state.focused = state.selected && tabs_->hasFocus();
        state.invisible = !tabs_->isVisible();
        state.disabled = !tabs_->isTabEnabled(index_);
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
            tabs_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

    int Index() const { return index_; }
    const QTabBar* Tabs() const { return tabs_.data(); }

private:
    QPointer<QTabBar> tabs_;
    int index_;
};

} // namespace

AccessibleTabs::AccessibleTabs(QTabBar* tabs) : QAccessibleWidget(tabs, QAccessible::PageTabList) {}

AccessibleTabs::~AccessibleTabs()
{
    for (const QAccessible::Id id : std::as_const(tabs_))
        QAccessible::deleteAccessibleInterface(id);
}

QTabBar* AccessibleTabs::Tabs() const
{
    return static_cast<QTabBar*>(widget());
}

QString AccessibleTabs::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && Tabs()->accessibleName().isEmpty()) {
        const QAccessibleInterface* selected = child(Tabs()->currentIndex());
        return selected != nullptr ? selected->text(t) : QString();
    }
    return QAccessibleWidget::text(t);
}

int AccessibleTabs::childCount() const
{
    return Tabs()->count();
}

QAccessibleInterface* AccessibleTabs::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = tabs_.constFind(index); found != tabs_.cend())
        return QAccessible::accessibleInterface(*found);
    auto* tab = new AccessibleTab(Tabs(), index);
    tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

int AccessibleTabs::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* tab = dynamic_cast<const AccessibleTab*>(child);
    return tab != nullptr && tab->Tabs() == Tabs() ? tab->Index() : -1;
}

QAccessibleInterface* AccessibleTabs::childAt(int x, int y) const
{
    const int index = Tabs()->tabAt(Tabs()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? child(index) : nullptr;
}

QAccessibleInterface* AccessibleTabs::focusChild() const
{
    return Tabs()->hasFocus() ? child(Tabs()->currentIndex()) : nullptr;
}

} // namespace orvane::platform

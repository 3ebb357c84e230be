#include "platform/accessible_window.h"

#include "platform/accessible_list.h"
#include "platform/accessible_tabs.h"
#include "platform/announcement.h"
#include "platform/uniform_list_view.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QTabBar>
#include <QWidget>

namespace orvane::platform
{

namespace
{

using namespace Qt::StringLiterals;

// A combo box named by its accessible name, as the other controls are, with its text as its value.
// The toolkit names a combo box by its text on this platform, so that a text field named "Solve
// text" would be read as whatever was typed into it.
class NamedComboBox final : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* box = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Value || (t == QAccessible::Name && box->accessibleName().isEmpty()))
            return box->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = static_cast<const QComboBox*>(widget())->isEditable();
        return state;
    }
};

// Asked for each class of an object in turn, from its own up to QObject. The windows are plain
// widgets underneath: they are answered at QWidget, after the classes the toolkit knows better
// (main windows, dialogs, message boxes, menus) have had their own answer.
QAccessibleInterface* WindowInterface(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1StringView(StatusArea::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    if (className == QLatin1StringView(UniformListView::staticMetaObject.className()))
        return new AccessibleList(qobject_cast<UniformListView*>(widget));
    if (className == QLatin1StringView(Announcer::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (className == "QTabBar"_L1)
        return new AccessibleTabs(static_cast<QTabBar*>(widget));
    if (className == "QComboBox"_L1)
        return new NamedComboBox(static_cast<QComboBox*>(widget));
    if (className != "QWidget"_L1)
        return nullptr;
    switch (widget->windowType()) {
    case Qt::Window:
        return new QAccessibleWidget(widget, QAccessible::Window);
    case Qt::Tool:
    case Qt::Dialog:
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    default:
        return nullptr;
    }
}

} // namespace

StatusArea::StatusArea(QWidget* parent) : QWidget(parent) {}

StatusArea::~StatusArea() = default;

void ExposeWindowsToScreenReaders()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(WindowInterface);
        installed = true;
    }
}

} // namespace orvane::platform

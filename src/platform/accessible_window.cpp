#include "platform/accessible_window.h"

#include "platform/accessible_list.h"
#include "platform/announcement.h"
#include "platform/uniform_list_view.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace orvane::platform
{

namespace
{

using namespace Qt::StringLiterals;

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

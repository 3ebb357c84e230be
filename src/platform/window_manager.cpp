/*
 * Writes X window properties through the toolkit's XCB connection: the skip-taskbar state is added
 * to a window's state list, and the launch's startup notification id is set on a window. Both are
 * done by QObjects parented to the window, which watch its Show events so that the property is
 * written as the window is shown; the window deletes them with itself. RememberStartupId must run
 * before the window given to StartupWindow is shown, since the carrier reads the stored id only
 * then. TopWindow reads the root window's stacking list and returns the highest of this program's
 * visible, unminimised top-level widgets. Off X, nothing is written and TopWindow returns null.
 */
#include "platform/window_manager.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>
#include <xcb/xcb.h>

namespace orvane::platform
{
namespace
{

// The X connection the toolkit draws through; none on another window system.
xcb_connection_t* XConnection()
{
    // Null before the application object exists, and the X11 interface is null on another
    // platform.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// XCB replies are allocated with malloc and belong to the caller; these free them with std::free
// when they go.
template <class Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // With only_if_exists 0 the server creates the atom if it has none of that name; a failed
    // request gives no reply and so XCB_ATOM_NONE.
    const ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values (atoms or windows) of a window's property; empty when it has none.
std::vector<std::uint32_t> Values(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_atom_t property, xcb_atom_t type)
{
    // The length asked is counted in 32-bit units, so at most 4096 values are read and a longer
    // property is cut there.
    constexpr std::uint32_t kMostValues = 4096;
    const ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, kMostValues),
            nullptr),
        &std::free);
    // A missing property comes back with type none, so it gives no values, as does one of another
    // type or format.
    if (!reply || reply->format != 32 || reply->type != type) {
        return {};
    }
    // The value length is in bytes: 12 bytes give three values.
    const std::span values(static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) /
                               sizeof(std::uint32_t));
    return {values.begin(), values.end()};
}

// Adds "skip task bar" to a window's states before it is shown. The toolkit writes the states it
// manages when it maps the window, merging those it finds there; the window manager reads them as
// it takes the window on.
class TaskBarSkipper final : public QObject
{
public:
    explicit TaskBarSkipper(QWidget& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter stays for every Show, so the state is checked again each time the window is
        // shown.
        if (watched == &window_ && event->type() == QEvent::Show) {
            MarkSkipTaskBar();
        }
        // False lets the window handle the Show as usual.
        return false;
    }

private:
    void MarkSkipTaskBar() const
    {
        xcb_connection_t* const connection = XConnection();
        // The id is 0 while the window has no native window; nothing is written then.
        const WId id = window_.internalWinId();
        if (connection == nullptr || id == 0) {
            return;
        }
        const auto window = static_cast<xcb_window_t>(id);
        const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
        const xcb_atom_t skip = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
        if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE) {
            return;
        }
        const std::vector<std::uint32_t> states = Values(connection, window, state, XCB_ATOM_ATOM);
        // Appending one atom keeps the states already set; this search keeps skip from being
        // listed twice.
        if (std::find(states.begin(), states.end(), skip) != states.end()) {
            return;
        }
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1,
                            &skip);
        // Flushed at once, since the request would otherwise wait in the connection's buffer.
        xcb_flush(connection);
    }

    QWidget& window_;
};

// The launch's startup notification id, as RememberStartupId found it.
QByteArray& StartupId()
{
    // Empty until RememberStartupId runs, and also where the launch set no DESKTOP_STARTUP_ID.
    static QByteArray id;
    return id;
}

// Sets the launch's id on a window as it is first shown, before the window manager takes it on.
class StartupIdCarrier final : public QObject
{
public:
    explicit StartupIdCarrier(QWidget& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show) {
            // The filter removes itself, so the id goes on at the first Show only.
            window_.removeEventFilter(this);
            SetStartupId();
        }
        return false;
    }

private:
    void SetStartupId() const
    {
        xcb_connection_t* const connection = XConnection();
        const WId id = window_.internalWinId();
        const QByteArray& startupId = StartupId();
        if (connection == nullptr || id == 0 || startupId.isEmpty()) {
            return;
        }
        const xcb_atom_t property = Atom(connection, "_NET_STARTUP_ID");
        const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
        if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) {
            return;
        }
        // Format 8 with the byte count as length writes the id as a UTF8_STRING, replacing any id
        // already there.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id),
                            property, utf8, 8, static_cast<std::uint32_t>(startupId.size()),
                            startupId.constData());
        xcb_flush(connection);
    }

    QWidget& window_;
};

} // namespace

void RememberStartupId()
{
    StartupId() = qgetenv("DESKTOP_STARTUP_ID");
}

void StartupWindow(QWidget& window)
{
    // Owned by the window as its QObject parent, so it needs no delete; the same holds for the
    // skipper below.
    new StartupIdCarrier(window);
}

void KeepOffTaskBar(QWidget& window)
{
    new TaskBarSkipper(window);
}

QWidget* TopWindow()
{
    xcb_connection_t* const connection = XConnection();
    if (connection == nullptr) {
        return nullptr;
    }
    // Only the first screen's root is read.
    const xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t stacking = Atom(connection, "_NET_CLIENT_LIST_STACKING");
    if (screen == nullptr || stacking == XCB_ATOM_NONE) {
        return nullptr;
    }
    // Bottom to top.
    const std::vector<std::uint32_t> order =
        Values(connection, screen->root, stacking, XCB_ATOM_WINDOW);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Walked from the top, the first entry that is one of this program's visible, unminimised
    // windows wins; other programs' windows are passed over, so for the order A, ours, B with B
    // foreign, ours is returned.
    for (auto above = order.rbegin(); above != order.rend(); ++above) {
        for (QWidget* window : windows) {
            if (window->isVisible() && !window->isMinimized() &&
                window->internalWinId() == *above) {
                return window;
            }
        }
    }
    // Null when the window manager keeps no stacking list or none of ours is on it.
    return nullptr;
}

} // namespace orvane::platform

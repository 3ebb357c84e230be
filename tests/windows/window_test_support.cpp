/*
 * Helpers shared by window tests. A scope object unloads every window, makes a fixture database
 * the current directory, sends message boxes to the recorder and keeps program-end statuses in one
 * process-wide list. Alongside it are key typing, a sorted list of visible window names and a
 * start-up driver that presses Enter on the title screen. The scope's constructor and destructor
 * bracket each test, and EnterProgram and the other helpers run between them.
 */
#include "window_test_support.h"

#include "database/descrambler.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "windows/find_dialog.h"
#include "windows/main_window.h"
#include "windows/solve_viewer.h"
#include "windows/startup.h"
#include "windows/title_screen.h"
#include "windows/title_search.h"
#include "windows/version_info.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

namespace orvane::testing
{
namespace
{

QList<int>& EndStatuses()
{
    // A function-local static, so the list exists from first use for the whole process; each
    // WindowTestScope constructor clears it.
    static QList<int> statuses;
    return statuses;
}

} // namespace

std::string BlankFilled(std::string_view text)
{
    std::string stored(text);
    // Pads up to the next block boundary; a text that already fills whole blocks, empty included,
    // gets no padding. With 1024-byte blocks, 14 bytes gain 1010 blanks.
    const std::size_t used = stored.size() % database::kBlockSize;
    if (used != 0) {
        stored.append(database::kBlockSize - used, ' ');
    }
    return stored;
}

WindowTestScope::WindowTestScope() : previousDirectory_(QDir::currentPath())
{
    // Windows are unloaded before the directory changes and the recorder starts, so nothing left
    // from an earlier test runs against the new fixture.
    platform::UnloadAllWindows();
    QDir::setCurrent(QString::fromStdString(database_.Root().string()));
    platform::message_box_recorder::Start();
    platform::message_box_recorder::ClearShown();
    EndStatuses().clear();
    // Ending the program is replaced by appending its status to the list that EndedWith returns.
    platform::SetEndProgramHandler([](int status) { EndStatuses().append(status); });
}

WindowTestScope::~WindowTestScope()
{
    // The end handler is not reset here, so it keeps appending to the shared list until the next
    // scope replaces it.
    platform::UnloadAllWindows();
    platform::message_box_recorder::ClearShown();
    QDir::setCurrent(previousDirectory_);
}

const QList<int>& WindowTestScope::EndedWith() const
{
    return EndStatuses();
}

void TypeText(QWidget* control, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(control, static_cast<char>(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

QStringList VisibleWindows()
{
    QStringList names;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            names.append(window->objectName());
        }
    }
    names.sort();
    return names;
}

bool EnterProgram()
{
    if (!windows::StartUp()) {
        return false;
    }
    windows::Form4& titleScreen = windows::Form4::Instance();
    if (!QTest::qWaitForWindowActive(&titleScreen)) {
        return false;
    }
    QTest::keyClick(titleScreen.Command2, Qt::Key_Return);
    // Flushes pending deferred deletions, so windows closed by Enter are gone before the main
    // window is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return windows::Form1::Exists() && QTest::qWaitForWindowActive(&windows::Form1::Instance());
}

} // namespace orvane::testing

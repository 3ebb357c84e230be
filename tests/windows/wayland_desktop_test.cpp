// The program's windows under a real Wayland compositor, on the toolkit's wayland platform: what
// the compositor does with a request to maximise a fixed window, whether opening a title brings
// the viewer to the front, and whether the title bars the toolkit draws show each caption whole.
// The windows are driven in the test's own process (a Wayland session lets no other client press
// keys in them); requests to the compositor go out as the title bar's buttons send them.

#include "platform/list_box.h"
#include "platform/message_box.h"
#include "platform/text_box.h"
#include "window_test_support.h"
#include "windows/find_dialog.h"
#include "windows/history_combo.h"
#include "windows/main_window.h"
#include "windows/solve_viewer.h"
#include "windows/title_search.h"
#include "windows/version_info.h"
#include "windows/window_commands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

using orvane::database::CollectionId;
using orvane::testing::BlankFilled;
using orvane::testing::WindowTestScope;
using namespace orvane::windows;
using namespace Qt::StringLiterals;

namespace
{

// How long a step may wait for the compositor's answer: every answer is polled for, and a
// machine under load (the sanitizers' suite beside other tests) can take seconds over a round
// trip that takes milliseconds when idle.
constexpr int kCompositorMs = 30000;
// How long a window shown is given to get the frame of a title bar the toolkit draws; one that has
// none by then is taken to have a bar of the compositor's, or none.
constexpr int kFrameMs = 5000;

// The program with its catalogue of three titles, after Enter.
void EnterWithThreeTitles(WindowTestScope& scope)
{
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
    scope.Database().AddSolve(CollectionId::AtoK, "Bravo", BlankFilled("Solve of Bravo"));
    scope.Database().AddSolve(CollectionId::LtoZ, "Lima", BlankFilled("Solve of Lima"));
    QVERIFY(orvane::testing::EnterProgram());
    QVERIFY(QTest::qWaitForWindowExposed(&Form1::Instance(), kCompositorMs));
}

// Records each window state the compositor gives a window, in order.
class StateRecorder final : public QObject
{
public:
    StateRecorder(QObject* parent, QList<Qt::WindowStates>* states)
        : QObject(parent), states_(states)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            states_->append(static_cast<QWindow*>(watched)->windowStates());
        }
        return false;
    }

private:
    QList<Qt::WindowStates>* states_;
};

void DoubleClickTitle(int row)
{
    Form1& main = Form1::Instance();
    const QRect entry = main.List1->RowRect(row);
    QTest::mouseDClick(main.List1->viewport(), Qt::LeftButton, {}, entry.center());
}

// The width the toolkit's own title bar needs to show `caption` whole: the caption in 14-pixel
// type, centred, clear of the three buttons at the right (77 pixels from the bar's right edge,
// frame included) and so as far from the left edge too.
int TitleBarNeeds(const QString& caption)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    return QFontMetrics(font).horizontalAdvance(caption) + 2 * 77 - 2 * 3;
}

} // namespace

class WaylandDesktopTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void maximizeLeavesAFixedWindowAtItsSize_data();
    void maximizeLeavesAFixedWindowAtItsSize();
    void openingATitleBringsTheViewerToTheFront();
    void captionsFitTheTitleBar_data();
    void captionsFitTheTitleBar();
    void messageBoxFitsItsCaption();
    void longCaptionIsCutWithAnEllipsis();
    void fullScreenByTheCompositorIsUndone();
    void foundMatchIsOnTheFirstLineShown_data();
    void foundMatchIsOnTheFirstLineShown();
};

void WaylandDesktopTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"wayland"_s);
}

void WaylandDesktopTest::maximizeLeavesAFixedWindowAtItsSize_data()
{
    QTest::addColumn<std::function<QWidget*()>>("open");
    QTest::newRow("main window") << std::function<QWidget*()>([] { return &Form1::Instance(); });
    QTest::newRow("viewer") << std::function<QWidget*()>([]() -> QWidget* {
        DoubleClickTitle(0);
        return &Form3::Instance();
    });
    QTest::newRow("version window") << std::function<QWidget*()>([]() -> QWidget* {
        ShowVersionInfo();
        return &Form5::Instance();
    });
}

// The maximise button of the title bar asks the compositor to maximise the window; the answer
// must be taken at the size it gives, or the compositor may end the program. The window is back
// at its own size, restored, and the program runs on.
void WaylandDesktopTest::maximizeLeavesAFixedWindowAtItsSize()
{
    QFETCH(std::function<QWidget*()>, open);
    WindowTestScope scope;
    EnterWithThreeTitles(scope);
    QWidget* window = open();
    QVERIFY(QTest::qWaitForWindowExposed(window, kCompositorMs));
    const QSize fixed = window->size();
    QWindow* handle = window->windowHandle();
    QList<Qt::WindowStates> answers;
    handle->installEventFilter(new StateRecorder(handle, &answers));

    handle->setWindowStates(Qt::WindowMaximized);
    // The compositor answers the request, and the answer to the restore after it.
    QTRY_VERIFY_WITH_TIMEOUT(answers.size() >= 2 && answers.last() == Qt::WindowNoState,
                             kCompositorMs);
    QCOMPARE(handle->windowStates(), Qt::WindowNoState);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), fixed, kCompositorMs);
    QCOMPARE(handle->minimumSize(), fixed);
    QCOMPARE(handle->maximumSize(), fixed);
    // Still connected: a window still opens and is shown by the compositor.
    ShowVersionInfo();
    QVERIFY(QTest::qWaitForWindowExposed(&Form5::Instance(), kCompositorMs));
}

// A title opened while the viewer is on view behind the main window brings the viewer to the
// front, active, with the new title.
void WaylandDesktopTest::openingATitleBringsTheViewerToTheFront()
{
    if (qEnvironmentVariable("ORVANE_TEST_COMPOSITOR") == u"weston"_s) {
        QSKIP("the headless weston has no seat, so it activates no window");
    }
    WindowTestScope scope;
    EnterWithThreeTitles(scope);
    Form1& main = Form1::Instance();
    DoubleClickTitle(0);
    Form3* viewer = &Form3::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(viewer, kCompositorMs));
    QTRY_VERIFY_WITH_TIMEOUT(viewer->isActiveWindow(), kCompositorMs);

    // The user takes the main window to the front; here it appears anew, which every compositor
    // brings to the front and activates.
    main.hide();
    main.show();
    // The compositor tells each window of its activation in a message of its own: the viewer may
    // hear that it lost it after the main window heard that it gained it.
    QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow() && !viewer->isActiveWindow(), kCompositorMs);

    DoubleClickTitle(1);
    QCOMPARE(&Form3::Instance(), viewer);
    QCOMPARE(viewer->windowTitle(), u"Bravo"_s);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->isActiveWindow(), kCompositorMs);
    QVERIFY(!main.isActiveWindow());
}

void WaylandDesktopTest::captionsFitTheTitleBar_data()
{
    QTest::addColumn<std::function<QWidget*()>>("open");
    QTest::addColumn<QString>("caption");
    QTest::newRow("main window") << std::function<QWidget*()>([] { return &Form1::Instance(); })
                                 << u"Orvane '97"_s;
    QTest::newRow("version window") << std::function<QWidget*()>([]() -> QWidget* {
        ShowVersionInfo();
        return &Form5::Instance();
    }) << u"Version Information"_s;
    QTest::newRow("title search") << std::function<QWidget*()>([]() -> QWidget* {
        OpenTitleSearch();
        return &Form2::Instance();
    }) << u"Search For Solve"_s;
    QTest::newRow("find dialog") << std::function<QWidget*()>([]() -> QWidget* {
        DoubleClickTitle(0);
        ShowFindDialog();
        return &Form8::Instance();
    }) << u"Search for text..."_s;
}

void WaylandDesktopTest::captionsFitTheTitleBar()
{
    QFETCH(std::function<QWidget*()>, open);
    QFETCH(QString, caption);
    WindowTestScope scope;
    EnterWithThreeTitles(scope);
    QWidget* window = open();
    QVERIFY(QTest::qWaitForWindowExposed(window, kCompositorMs));
    QCOMPARE(window->windowTitle(), caption);
    QVERIFY2(window->width() >= TitleBarNeeds(caption),
             qPrintable(u"%1 pixels wide, the caption needs %2"_s.arg(window->width())
                            .arg(TitleBarNeeds(caption))));
}

// The box the find dialog shows when the text is not found, with the application's title as its
// caption, shown for real.
void WaylandDesktopTest::messageBoxFitsItsCaption()
{
    WindowTestScope scope;
    orvane::platform::message_box_recorder::Stop();
    int width = 0;
    QTimer::singleShot(0, [&width] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(box, kCompositorMs));
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    orvane::platform::MsgBox(u"Text not found!"_s, orvane::platform::kButtonsOk);
    QVERIFY2(width >= TitleBarNeeds(u"Orvane '97"_s),
             qPrintable(u"%1 pixels wide, the caption needs %2"_s.arg(width).arg(
                 TitleBarNeeds(u"Orvane '97"_s))));
}

// A solve's title far longer than the viewer's title bar. Where the toolkit draws the bar
// (weston), which centres the caption and cuts it at both ends, the window system is given its
// start, cut to the bar's room with "…"; a compositor that draws its own bar (sway) is given it
// whole. The window's own caption stays whole.
void WaylandDesktopTest::longCaptionIsCutWithAnEllipsis()
{
    WindowTestScope scope;
    const std::string title = "Archive Knights II: The Signet Ring on the Mirror, the Long "
                              "Road Through the Hollow Mountains and Back Again, Complete";
    scope.Database().AddSolve(CollectionId::AtoK, title, BlankFilled("Solve of the long title"));
    const QString caption = QString::fromStdString(title);
    OpenTitle(caption, CollectionId::AtoK);
    Form3& viewer = Form3::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer, kCompositorMs));
    QCOMPARE(viewer.windowTitle(), caption);
    QVERIFY(TitleBarNeeds(caption) > viewer.width());
    const QWindow* handle = viewer.windowHandle();
    if (qEnvironmentVariable("ORVANE_TEST_COMPOSITOR") != u"weston"_s) {
        QCOMPARE(handle->title(), caption);
        return;
    }
    // The toolkit draws the bar where it keeps a frame for it; without one, the caption goes whole.
    if (!QTest::qWaitFor([handle] { return handle->frameMargins().top() > 0; }, kFrameMs)) {
        QCOMPARE(handle->title(), caption);
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(handle->title().endsWith(u'\u2026'), qPrintable(handle->title()),
                              kCompositorMs);
    const QString shown = handle->title();
    QVERIFY2(caption.startsWith(shown.chopped(1)), qPrintable(shown));
    QVERIFY2(shown.size() > 20, qPrintable(shown));
    QVERIFY2(TitleBarNeeds(shown) <= viewer.width(),
             qPrintable(u"%1 pixels wide, \"%2\" needs %3"_s.arg(viewer.width())
                            .arg(shown)
                            .arg(TitleBarNeeds(shown))));
}

// The compositor makes the fixed viewer full screen by a command of its own (sway's `fullscreen`,
// sent over its command socket): the viewer asks to be restored, as after a maximise, rather than
// staying at its size alone on a black screen.
void WaylandDesktopTest::fullScreenByTheCompositorIsUndone()
{
    if (qEnvironmentVariable("ORVANE_TEST_COMPOSITOR") != u"sway"_s) {
        QSKIP("only sway takes commands from another program here");
    }
    const QStringList sockets = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                                    .entryList({u"sway-ipc.*.sock"_s}, QDir::System);
    QCOMPARE(sockets.size(), 1);
    WindowTestScope scope;
    EnterWithThreeTitles(scope);
    DoubleClickTitle(0);
    Form3& viewer = Form3::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer, kCompositorMs));
    const QSize fixed = viewer.size();
    QWindow* handle = viewer.windowHandle();
    QList<Qt::WindowStates> answers;
    handle->installEventFilter(new StateRecorder(handle, &answers));

    // Sent until sway matches the viewer by its caption, which it may learn after the window
    // is shown.
    const auto fullScreen = [&sockets] {
        QProcess command;
        command.setProcessChannelMode(QProcess::MergedChannels);
        command.start(u"swaymsg"_s,
                      {u"-s"_s,
                       QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(sockets.first()),
                       u"[title=\"^Alpha$\"] fullscreen enable"_s});
        if (!command.waitForFinished(kCompositorMs)) {
            qWarning("swaymsg did not end");
            return false;
        }
        if (command.exitCode() != 0) {
            qWarning("swaymsg: %s", command.readAll().constData());
        }
        return command.exitCode() == 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(fullScreen(), kCompositorMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(answers.cbegin(), answers.cend(),
                    [](Qt::WindowStates state) { return state.testFlag(Qt::WindowFullScreen); }),
        kCompositorMs);
    QTest::qWait(1500);
    qWarning() << "DEBUGSTATES" << answers << viewer.size() << handle->windowStates();
    QTRY_VERIFY_WITH_TIMEOUT(answers.last() == Qt::WindowNoState, kCompositorMs);
    QCOMPARE(handle->windowStates(), Qt::WindowNoState);
    QTRY_COMPARE_WITH_TIMEOUT(viewer.size(), fixed, kCompositorMs);
    QCOMPARE(handle->maximumSize(), fixed);
}

void WaylandDesktopTest::foundMatchIsOnTheFirstLineShown_data()
{
    QTest::addColumn<int>("line");
    QTest::newRow("far down the text") << 40;
    QTest::newRow("on the last page, which the text alone cannot scroll to the top") << 57;
    QTest::newRow("on the last line") << 60;
}

// The compositor places the find dialog centred over the viewer, and the program cannot tell
// where: a match is scrolled to the first line shown, above the dialog, also where the text
// alone would not scroll that far (a match of the last page would lie under the dialog).
void WaylandDesktopTest::foundMatchIsOnTheFirstLineShown()
{
    QFETCH(int, line);
    WindowTestScope scope;
    std::string text;
    for (int at = 0; at < 60; ++at) {
        text += (at == line ? "Wind the hourglass." : "Walk on.") + std::string("\r\n");
    }
    text += line == 60 ? "Wind the hourglass." : "The end.";
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled(text));
    OpenTitle(u"Alpha"_s, CollectionId::AtoK);
    Form3& viewer = Form3::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer, kCompositorMs));
    ShowFindDialog();
    Form8& dialog = Form8::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, kCompositorMs));

    // Set and found with the Find next button: a compositor without a seat has no keyboard.
    dialog.Combo1->SetText(u"hourglass"_s);
    dialog.Command1->click();
    QCOMPARE(viewer.Text1->SelText(), u"hourglass"_s);
    QCOMPARE(viewer.Text1->SelectionLine(), line);
    QCOMPARE(viewer.Text1->FirstShownLine(), line);
}

QTEST_MAIN(WaylandDesktopTest)
#include "wayland_desktop_test.moc"

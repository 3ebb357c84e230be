// The start of the program: the database check before any window, the title screen, and Enter
// filling both catalogues before the main window is shown.

#include "platform/list_box.h"
#include "platform/message_box.h"
#include "window_test_support.h"
#include "windows/main_window.h"
#include "windows/startup.h"
#include "windows/tab_strip.h"
#include "windows/title_screen.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using orvane::database::CollectionId;
using orvane::testing::WindowTestScope;
using orvane::windows::Form1;
using orvane::windows::Form4;
namespace recorder = orvane::platform::message_box_recorder;

namespace
{

QStringList Entries(const orvane::platform::ListBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->ListCount(); ++i) {
        entries.append(list->List(i));
    }
    return entries;
}

} // namespace

class StartUpTest final : public QObject
{
    Q_OBJECT

private slots:
    void missingFileEndsBeforeAnyWindow_data();
    void missingFileEndsBeforeAnyWindow();
    void titleScreenWaitsWithNothingRead();
    void enterFillsBothCatalogues();
    void emptyLtoZIndexGivesEmptyList();
    void closingTheTitleScreenEndsTheProgram();
};

void StartUpTest::missingFileEndsBeforeAnyWindow_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("no db folder") << QStringLiteral("db");
    QTest::newRow("A to K index") << QStringLiteral("ibm_a-k.map");
    QTest::newRow("A to K data") << QStringLiteral("ibm_a-k.db");
    QTest::newRow("L to Z index") << QStringLiteral("ibm_l-z.map");
    // Solves are read from the data file their index line names, yet this one is still required.
    QTest::newRow("L to Z data only") << QStringLiteral("ibm_l-z.db");
}

void StartUpTest::missingFileEndsBeforeAnyWindow()
{
    QFETCH(QString, missing);
    WindowTestScope scope;
    if (missing == QStringLiteral("db")) {
        std::filesystem::remove_all(scope.Database().Root() / "db");
    } else {
        scope.Database().Remove(missing.toStdString());
    }

    QVERIFY(!orvane::windows::StartUp());

    const auto shown = recorder::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Can't find required library files!\r\r\n"
                                           "  Make sure that you are in the correct directory "
                                           "(eg. C:\\OV97)\r\n"
                                           "  Also, make sure that the required OV97 files exist "
                                           "(in the subdirectory DB)"));
    QCOMPARE(shown[0].buttons, orvane::platform::kButtonsOk);
    QCOMPARE(shown[0].caption, QStringLiteral("Orvane '97"));
    // The program ends with a failure, and no window was ever made or shown.
    QCOMPARE(scope.EndedWith().size(), 1);
    QVERIFY(scope.EndedWith().front() != 0);
    QCOMPARE(orvane::testing::VisibleWindows(), QStringList());
    QVERIFY(!Form4::Exists());
    QVERIFY(!Form1::Exists());
}

void StartUpTest::titleScreenWaitsWithNothingRead()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", orvane::testing::BlankFilled("a"));

    QVERIFY(orvane::windows::StartUp());

    QVERIFY(recorder::Shown().isEmpty());
    QVERIFY(scope.EndedWith().isEmpty());
    QCOMPARE(orvane::testing::VisibleWindows(), QStringList{QStringLiteral("Form4")});
    Form4& titleScreen = Form4::Instance();
    QCOMPARE(titleScreen.windowTitle(), QStringLiteral("Orvane '97"));
    QVERIFY(titleScreen.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(QTest::qWaitForWindowActive(&titleScreen));
    // The Enter button is the only control that takes the focus.
    QCOMPARE(QApplication::focusWidget(), titleScreen.Command2);
    QCOMPARE(titleScreen.Command2->text(), QStringLiteral("&Enter Orvane"));
    // Nothing is loaded before Enter: the catalogues do not exist yet.
    QVERIFY(!Form1::Exists());
    QCOMPARE(titleScreen.ProgressBar3->value(), 0);
    QCOMPARE(titleScreen.ProgressBar4->value(), 0);
}

void StartUpTest::enterFillsBothCatalogues()
{
    WindowTestScope scope;
    // Index lines in no particular order, with titles differing only in letter case.
    auto& database = scope.Database();
    for (const char* title : {"delta", "Alpha", "charlie", "Bravo", "alpha", "ECHO"}) {
        database.AddSolve(CollectionId::AtoK, title, orvane::testing::BlankFilled(title));
    }
    for (const char* title : {"Zulu", "Lima", "mike", "Oscar"}) {
        database.AddSolve(CollectionId::LtoZ, title, orvane::testing::BlankFilled(title));
    }

    QVERIFY(orvane::testing::EnterProgram());

    // The title screen is gone for good and the main window is shown.
    QVERIFY(!Form4::Exists());
    QCOMPARE(orvane::testing::VisibleWindows(), QStringList{QStringLiteral("Form1")});
    Form1& main = Form1::Instance();
    QVERIFY(main.isEnabled());
    // A to K sorted ignoring letter case (equal keys in order of arrival), L to Z in file order.
    QCOMPARE(Entries(main.List1),
             (QStringList{"Alpha", "alpha", "Bravo", "charlie", "delta", "ECHO"}));
    QCOMPARE(Entries(main.List2), (QStringList{"Zulu", "Lima", "mike", "Oscar"}));
    // The window opens on the first tab with the focus on the tab strip.
    QCOMPARE(main.TabStrip1->SelectedIndex(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), main.TabStrip1);
    QVERIFY(recorder::Shown().isEmpty());
}

void StartUpTest::emptyLtoZIndexGivesEmptyList()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", orvane::testing::BlankFilled("a"));

    QVERIFY(orvane::testing::EnterProgram());

    Form1& main = Form1::Instance();
    QCOMPARE(Entries(main.List1), QStringList{QStringLiteral("Alpha")});
    QCOMPARE(main.List2->ListCount(), 0);
}

// Closed by the window manager before Enter, the title screen is unloaded; with no other window
// loaded, the program ends, successfully.
void StartUpTest::closingTheTitleScreenEndsTheProgram()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", orvane::testing::BlankFilled("a"));
    QVERIFY(orvane::windows::StartUp());
    QVERIFY(QTest::qWaitForWindowActive(&Form4::Instance()));

    QVERIFY(Form4::Instance().close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(!Form4::Exists());
    QVERIFY(!Form1::Exists());
    QCOMPARE(scope.EndedWith(), QList<int>{0});
    QVERIFY(recorder::Shown().isEmpty());
}

QTEST_MAIN(StartUpTest)
#include "startup_test.moc"

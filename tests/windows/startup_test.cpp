// The start of the program: the database check before any window, the title screen, and Enter
// filling both catalogues before the main window is shown.

#include "list_entries.h"
#include "platform/list_box.h"
#include "platform/message_box.h"
#include "read_failure.h"
#include "window_test_support.h"
#include "windows/main_window.h"
#include "windows/startup.h"
#include "windows/tab_strip.h"
#include "windows/title_screen.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sys/resource.h>

using orvane::database::CollectionId;
using orvane::testing::WindowTestScope;
using orvane::windows::Form1;
using orvane::windows::Form4;
namespace recorder = orvane::platform::message_box_recorder;
using orvane::testing::Entries;
using orvane::testing::View;

namespace
{

// The rows a list's view holds, as a paint would show them; the list's own reads would bring
// them up to date first.
QStringList ViewRows(const orvane::platform::ListBox* list)
{
    QStringList rows;
    const QAbstractItemModel* model = View(*list).model();
    for (int row = 0; row < model->rowCount(); ++row) {
        rows.append(model->index(row, 0).data().toString());
    }
    return rows;
}

// Records the rows of the main window's first list at the two moments that matter: when the
// window is shown, and when the list is first painted. The window's own Show comes after that of
// every control in it and before the window is put on the screen; whether the screen then
// paints it before the events queued meanwhile run is the platform's choice, so the rows must be
// in place by the Show already.
class FirstPaintRecorder final : public QObject
{
public:
    explicit FirstPaintRecorder(Form1& main) : main_(main)
    {
        main_.installEventFilter(this);
        main_.List1->viewport()->installEventFilter(this);
    }

    bool shown = false;
    QStringList rowsWhenShown;
    bool painted = false;
    QStringList rowsWhenPainted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!shown && watched == &main_ && event->type() == QEvent::Show) {
            shown = true;
            rowsWhenShown = ViewRows(main_.List1);
        }
        if (!painted && watched == main_.List1->viewport() && event->type() == QEvent::Paint) {
            painted = true;
            rowsWhenPainted = ViewRows(main_.List1);
        }
        return false;
    }

private:
    Form1& main_;
};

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
    void indexFailingMidFileEndsTheProgram();
    void catalogueBeyondTheMemoryLimitEndsTheProgram();
    void firstPaintOfTheCatalogueShowsItSorted();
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
    QCOMPARE(Entries(*main.List1),
             (QStringList{"Alpha", "alpha", "Bravo", "charlie", "delta", "ECHO"}));
    QCOMPARE(Entries(*main.List2), (QStringList{"Zulu", "Lima", "mike", "Oscar"}));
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
    QCOMPARE(Entries(*main.List1), QStringList{QStringLiteral("Alpha")});
    QCOMPARE(main.List2->ListCount(), 0);
}

void StartUpTest::indexFailingMidFileEndsTheProgram()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", orvane::testing::BlankFilled("a"));
    for (int i = 0; i < 100; ++i) {
        scope.Database().AddSolve(CollectionId::LtoZ, "Lima " + std::to_string(i),
                                  orvane::testing::BlankFilled("l"));
    }
    QVERIFY(orvane::windows::StartUp());
    Form4& titleScreen = Form4::Instance();
    QVERIFY(QTest::qWaitForWindowActive(&titleScreen));
    // The disk gives the first 1000 bytes of the L to Z index, then fails.
    const orvane::testing::ReadFailure failure(scope.Database().Db("ibm_l-z.map"), 1000);

    QTest::keyClick(titleScreen.Command2, Qt::Key_Return);

    const auto shown = recorder::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Error! Couldn't read the titles of db\\ibm_l-z.map!"
                                           "\r\n\r\nPlease check the disk and try again!"));
    QCOMPARE(shown[0].buttons, orvane::platform::kButtonsOk);
    QCOMPARE(shown[0].caption, QStringLiteral("Orvane '97"));
    // The program ends with a failure rather than show a catalogue with titles missing.
    QCOMPARE(scope.EndedWith().size(), 1);
    QVERIFY(scope.EndedWith().front() != 0);
    QVERIFY(!orvane::testing::VisibleWindows().contains(QStringLiteral("Form1")));
}

namespace
{

// The address space the process takes now, in bytes.
long long AddressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) {
            return std::stoll(line.substr(7)) * 1024;
        }
    }
    return 0;
}

} // namespace

// An index of bare line ends, each an empty title, whose catalogue takes more memory than the
// address-space limit leaves: the program says so and ends with status 1, rather than abort.
void StartUpTest::catalogueBeyondTheMemoryLimitEndsTheProgram()
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's allocator ends the program itself when an allocation fails, and
    // its shadow memory takes the address space the limit is measured from.
    QSKIP("an allocation that fails ends a program built with the address sanitizer");
#endif
    WindowTestScope scope;
    scope.Database().Write("ibm_a-k.map", std::string(std::size_t{32} << 20, '\n'));
    QVERIFY(orvane::windows::StartUp());
    Form4& titleScreen = Form4::Instance();
    QVERIFY(QTest::qWaitForWindowActive(&titleScreen));

    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_AS, &before), 0);
    rlimit limit = before;
    // What the process holds now, and 256 MB more: far less than a catalogue of 32 million titles.
    limit.rlim_cur = static_cast<rlim_t>(AddressSpaceBytes()) + (rlim_t{256} << 20);
    QCOMPARE(::setrlimit(RLIMIT_AS, &limit), 0);
    QTest::keyClick(titleScreen.Command2, Qt::Key_Return);
    QCOMPARE(::setrlimit(RLIMIT_AS, &before), 0);

    const auto shown = recorder::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Error! Not enough memory to read the titles!\r\n\r\n"
                                           "Please close other programs and try again!"));
    QCOMPARE(scope.EndedWith(), QList<int>{1});
    QVERIFY(!orvane::windows::Form1::Exists());
}

// The catalogue is painted for the first time with all its titles in order: never empty, and
// never in the order of the index file.
void StartUpTest::firstPaintOfTheCatalogueShowsItSorted()
{
    WindowTestScope scope;
    auto& database = scope.Database();
    for (const char* title : {"Echo", "Charlie", "Alpha", "Delta", "Bravo"}) {
        database.AddSolve(CollectionId::AtoK, title, orvane::testing::BlankFilled(title));
    }
    database.AddSolve(CollectionId::LtoZ, "Zulu", orvane::testing::BlankFilled("Zulu"));
    QVERIFY(orvane::windows::StartUp());
    Form4& titleScreen = Form4::Instance();
    QVERIFY(QTest::qWaitForWindowActive(&titleScreen));
    // The main window exists, hidden and empty, before Enter, so that its first paint is seen.
    Form1& main = Form1::Instance();
    QVERIFY(!main.isVisible());
    FirstPaintRecorder firstPaint(main);

    QTest::keyClick(titleScreen.Command2, Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTRY_VERIFY(firstPaint.painted);
    const QStringList sorted{"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
    QVERIFY(firstPaint.shown);
    QCOMPARE(firstPaint.rowsWhenShown, sorted);
    QCOMPARE(firstPaint.rowsWhenPainted, sorted);
    QCOMPARE(Entries(*main.List1), sorted);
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

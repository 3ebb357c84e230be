// The solve text search window: opened from the main window's Options menu, a search run off the
// event thread with its status and results in the catalogues' order, opening a result at its first
// match, and a search stopped by Cancel or by a new search.

#include "allocation_failure.h"
#include "list_entries.h"
#include "platform/list_box.h"
#include "platform/message_box.h"
#include "platform/text_box.h"
#include "window_test_support.h"
#include "windows/history_combo.h"
#include "windows/main_window.h"
#include "windows/solve_text_search.h"
#include "windows/solve_viewer.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <string>

using orvane::database::CollectionId;
using orvane::platform::ListBox;
using orvane::testing::AllocationFailure;
using orvane::testing::AllocationHold;
using orvane::testing::BlankFilled;
using orvane::testing::Entries;
using orvane::testing::WindowTestScope;
using orvane::windows::Form1;
using orvane::windows::Form3;
using orvane::windows::Form6;

namespace
{

const QString kSearching = QStringLiteral("Searching solves... Please wait...");
const QString kNoneFound = QStringLiteral("No solves found containing that text...");

// "Dark Tower" sorts after "Bell tower" in the A to K list although its index line comes first;
// "Shared" is in both collections with a solve of its own in each; "Castle" holds the sign that
// stands in for characters outside the code page. The search window once active; nullptr when the
// program did not start or the window did not become active.
Form6* OpenSearch(WindowTestScope& scope)
{
    auto& database = scope.Database();
    database.AddSolve(CollectionId::AtoK, "Dark Tower",
                      BlankFilled("Climb the stairs.\r\nTake the BRASS key, then the brass one."));
    database.AddSolve(CollectionId::AtoK, "Castle", BlankFilled("Where is the key?"));
    database.AddSolve(CollectionId::AtoK, "Bell tower", BlankFilled("Ring the brass bell."));
    database.AddSolve(CollectionId::AtoK, "Shared", BlankFilled("A to K copper"));
    database.AddSolve(CollectionId::LtoZ, "Lima", BlankFilled("A brass lamp."));
    database.AddSolve(CollectionId::LtoZ, "Shared", BlankFilled("L to Z copper"));
    return orvane::testing::EnterAndOpen<Form6>([] { Form1::Instance().searchtext->trigger(); });
}

void Search(Form6& search, const QString& text)
{
    orvane::testing::TypeText(search.Combo1, text);
    QTest::keyClick(search.Combo1, Qt::Key_Return);
}

} // namespace

class SolveTextSearchTest final : public QObject
{
    Q_OBJECT

private slots:
    void searchListsTitlesInCatalogueOrder_data();
    void searchListsTitlesInCatalogueOrder();
    void textOutsideTheCodePageIsInNoSolve_data();
    void textOutsideTheCodePageIsInNoSolve();
    void titlesAddedSinceStartUpAreListedInPlace();
    void openResultSelectsTheFirstMatch();
    void solvesNotReadWholeAreCountedInTheStatus();
    void cancelStopsARunningSearch();
    void aNewSearchReplacesTheRunningOne();
    void barMovesTenTimesASecondAtMost();
    void newResultsStartAtTheFirstRow();
    void longLinesAreKeptAsRowsShowThem();
    void runningOutOfMemoryIsSaidAndTheWindowGoesOn();
    void cancelNeverWaitsForTheSearch();
};

void SolveTextSearchTest::searchListsTitlesInCatalogueOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("status");

    QTest::newRow("A to K sorted, then L to Z")
        << "brass" << false
        << QStringList{"Bell tower (1): Ring the brass bell.",
                       "Dark Tower (2): Take the BRASS key, then the brass one.",
                       "Lima (1): A brass lamp."}
        << "Located 4 matches in 3 solves!";
    QTest::newRow("match case")
        << "BRASS" << true << QStringList{"Dark Tower (1): Take the BRASS key, then the brass one."}
        << "Located 1 match in 1 solve!";
    QTest::newRow("matches in one solve")
        << "ta" << false << QStringList{"Dark Tower (2): Climb the stairs."}
        << "Located 2 matches in 1 solve!";
    QTest::newRow("a title in both collections")
        << "copper" << false
        << QStringList{"Shared (1): A to K copper", "Shared (1): L to Z copper"}
        << "Located 2 matches in 2 solves!";
    QTest::newRow("none") << "dragon" << false << QStringList{} << kNoneFound;
}

void SolveTextSearchTest::searchListsTitlesInCatalogueOrder()
{
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(QStringList, results);
    QFETCH(QString, status);
    WindowTestScope scope;
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;
    search.Check1->setChecked(matchCase);

    Search(search, text);
    QCOMPARE(search.Label1->text(), kSearching);

    QTRY_VERIFY(!search.Searching());
    QCOMPARE(search.Label1->text(), status);
    QCOMPARE(Entries(*search.List1), results);
    QCOMPARE(search.ProgressBar1->value(), 100);
    QVERIFY(search.Combo1->Text().isEmpty());
    QCOMPARE(search.Combo1->ListCount(), 1);
    QVERIFY(!Form3::Exists());
}

void SolveTextSearchTest::textOutsideTheCodePageIsInNoSolve_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("alone") << QStringLiteral("\u03a9");
    QTest::newRow("after characters of the code page") << QStringLiteral("key\u03a9");
}

// No solve can hold a character that the code page has no byte for: the search says so at once,
// rather than look for another text ("?" in its place).
void SolveTextSearchTest::textOutsideTheCodePageIsInNoSolve()
{
    QFETCH(QString, text);
    WindowTestScope scope;
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;

    Search(search, text);

    QVERIFY(!search.Searching());
    QCOMPARE(search.Label1->text(), kNoneFound);
    QCOMPARE(search.List1->ListCount(), 0);
    QCOMPARE(search.Combo1->List(0), text);
}

// The search reads the index files as they are when it runs: a title added to either collection
// after the lists were filled is listed too, an A to K title where the list would sort it.
void SolveTextSearchTest::titlesAddedSinceStartUpAreListedInPlace()
{
    WindowTestScope scope;
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;
    scope.Database().AddSolve(CollectionId::AtoK, "Anvil", BlankFilled("A brass anvil."));
    scope.Database().AddSolve(CollectionId::AtoK, "Compass", BlankFilled("A brass compass."));
    scope.Database().AddSolve(CollectionId::LtoZ, "Mast", BlankFilled("A brass mast."));

    Search(search, QStringLiteral("brass"));

    QTRY_VERIFY(!search.Searching());
    QCOMPARE(Entries(*search.List1),
             (QStringList{"Anvil (1): A brass anvil.", "Bell tower (1): Ring the brass bell.",
                          "Compass (1): A brass compass.",
                          "Dark Tower (2): Take the BRASS key, then the brass one.",
                          "Lima (1): A brass lamp.", "Mast (1): A brass mast."}));
}

void SolveTextSearchTest::openResultSelectsTheFirstMatch()
{
    WindowTestScope scope;
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;
    Search(search, QStringLiteral("brass"));
    QTRY_VERIFY(!search.Searching());

    search.List1->Widget()->setFocus();
    search.List1->SetListIndex(1);
    QTest::keyClick(search.List1->Widget(), Qt::Key_Return);

    QVERIFY(Form3::Exists());
    Form3& viewer = Form3::Instance();
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Dark Tower"));
    QCOMPARE(viewer.Text1->SelStart(), 28);
    QCOMPARE(viewer.Text1->SelText(), QStringLiteral("BRASS"));
}

// A solve whose data file is gone is searched in nothing and said in the status line; one whose
// blocks run past its file's end is searched in what was read.
void SolveTextSearchTest::solvesNotReadWholeAreCountedInTheStatus()
{
    WindowTestScope scope;
    scope.Database().AddSolveIn("gone.db", CollectionId::LtoZ, "Gone", BlankFilled("brass"));
    scope.Database().Remove("gone.db");
    scope.Database().Append("cut.db", orvane::testing::ScrambledBlocks("a brass cut"));
    scope.Database().Append("ibm_l-z.map", orvane::testing::IndexLine("cut.db", 0, 2, "Cut"));
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;

    Search(search, QStringLiteral("brass"));

    QTRY_VERIFY(!search.Searching());
    QCOMPARE(search.Label1->text(),
             QStringLiteral("Located 5 matches in 4 solves! (2 not read whole)"));
    QCOMPARE(Entries(*search.List1),
             (QStringList{"Bell tower (1): Ring the brass bell.",
                          "Dark Tower (2): Take the BRASS key, then the brass one.",
                          "Cut (1): a brass cut", "Lima (1): A brass lamp."}));
}

// Cancel hides the window and stops the search at once: its results never appear.
void SolveTextSearchTest::cancelStopsARunningSearch()
{
    WindowTestScope scope;
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;
    Search(search, QStringLiteral("brass"));
    QVERIFY(search.Searching());

    QTest::mouseClick(search.command1, Qt::LeftButton);

    QVERIFY(!search.Searching());
    QVERIFY(!search.isVisible());
    QTest::qWait(0); // lets a report of the stopped search arrive, if any were sent
    QCOMPARE(search.List1->ListCount(), 0);
    QCOMPARE(search.Label1->text(), kSearching);
}

void SolveTextSearchTest::aNewSearchReplacesTheRunningOne()
{
    WindowTestScope scope;
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;
    Search(search, QStringLiteral("brass"));
    Search(search, QStringLiteral("copper"));

    QTRY_VERIFY(!search.Searching());
    QCOMPARE(search.Label1->text(), QStringLiteral("Located 2 matches in 2 solves!"));
    QCOMPARE(search.List1->ListCount(), 2);
}

// The bar follows a search of many solves at a pace a screen reader, told of each value, keeps up
// with: at most one value a tenth of a second, and 100 at the end.
void SolveTextSearchTest::barMovesTenTimesASecondAtMost()
{
    constexpr qint64 kPaceMilliseconds = 100;
    WindowTestScope scope;
    for (int solve = 0; solve < 400; ++solve) {
        scope.Database().AddSolve(CollectionId::LtoZ, "Mine " + std::to_string(solve),
                                  BlankFilled("A lamp in the mine."));
    }
    QVERIFY(orvane::testing::EnterProgram());
    Form1::Instance().searchtext->trigger();
    Form6& search = Form6::Instance();
    QSignalSpy values(search.ProgressBar1, &QProgressBar::valueChanged);
    QElapsedTimer run;
    run.start();

    Search(search, QStringLiteral("lamp"));
    QTRY_VERIFY(!search.Searching());

    const qint64 paces = run.elapsed() / kPaceMilliseconds;
    QVERIFY2(values.count() <= paces + 2,
             qPrintable(QStringLiteral("%1 values in %2 tenths").arg(values.count()).arg(paces)));
    QCOMPARE(search.ProgressBar1->value(), 100);
    QCOMPARE(search.Label1->text(), QStringLiteral("Located 400 matches in 400 solves!"));
}

// However far the results before were scrolled, a search's results are shown from the first.
void SolveTextSearchTest::newResultsStartAtTheFirstRow()
{
    WindowTestScope scope;
    for (int room = 1; room <= 40; ++room) {
        scope.Database().AddSolve(CollectionId::LtoZ, "Room " + std::to_string(room),
                                  BlankFilled("A brass room."));
    }
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;
    Search(search, QStringLiteral("room"));
    QTRY_VERIFY(!search.Searching());
    search.List1->Widget()->setFocus();
    QTest::keyClick(search.List1->Widget(), Qt::Key_End);
    QVERIFY(search.List1->RowRect(0).top() < 0);

    Search(search, QStringLiteral("brass"));
    QTRY_VERIFY(!search.Searching());

    QCOMPARE(search.List1->List(0), QStringLiteral("Bell tower (1): Ring the brass bell."));
    QCOMPARE(search.List1->RowRect(0).top(), 0);
}

// However long a matching line, a result keeps no more of it than a row shows, and the titles
// that share a solve share that one line: a small index of many titles pointing at a solve of one
// long line takes little memory.
void SolveTextSearchTest::longLinesAreKeptAsRowsShowThem()
{
    WindowTestScope scope;
    const std::string line = " \t a lantern " + std::string(100'000, 'x');
    const std::string indexLine =
        scope.Database().AddSolve(CollectionId::LtoZ, "Lantern 0", BlankFilled(line));
    for (int title = 1; title < 50; ++title) {
        scope.Database().Append("ibm_l-z.map", indexLine.substr(0, 34) + "Lantern " +
                                                   std::to_string(title) + "\r\n");
    }
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;
    Search(search, QStringLiteral("lantern"));
    QTRY_VERIFY(!search.Searching());

    QCOMPARE(search.List1->ListCount(), 50);
    QCOMPARE(search.LinesKept(), 1U);
    const Form6::Result first = search.ResultAt(0);
    QVERIFY(first.firstLine.startsWith(QStringLiteral("a lantern xxx")));
    QVERIFY2(first.firstLine.size() <= search.List1->Widget()->width(),
             qPrintable(QString::number(first.firstLine.size())));
    QCOMPARE(search.ResultAt(49).title, QStringLiteral("Lantern 49"));
    QVERIFY(search.List1->List(0).startsWith(QStringLiteral("Lantern 0 (1): a lantern xxx")));
}

// A search that the system gives too little memory says so in the status line; the window goes
// on, and the next search runs as ever.
void SolveTextSearchTest::runningOutOfMemoryIsSaidAndTheWindowGoesOn()
{
    WindowTestScope scope;
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;
    {
        const AllocationFailure noMemory(std::size_t{64} * 1024,
                                         AllocationFailure::Threads::Elsewhere);
        Search(search, QStringLiteral("brass"));
        QTRY_VERIFY(!search.Searching());
    }
    QCOMPARE(search.Label1->text(), QStringLiteral("Not enough memory to search every solve! "
                                                   "Close other programs and try again!"));
    QCOMPARE(search.List1->ListCount(), 0);

    Search(search, QStringLiteral("brass"));
    QTRY_VERIFY(!search.Searching());
    QCOMPARE(search.Label1->text(), QStringLiteral("Located 4 matches in 3 solves!"));
}

// Cancel answers at once, however long the search's thread takes to reach its next look at its
// flag: the window never waits for it.
void SolveTextSearchTest::cancelNeverWaitsForTheSearch()
{
    WindowTestScope scope;
    Form6* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form6& search = *opened;
    AllocationHold hold(std::size_t{200} * 1024);
    Search(search, QStringLiteral("brass"));
    QVERIFY(hold.WaitUntilHolding());

    QTest::mouseClick(search.command1, Qt::LeftButton);

    QVERIFY(hold.Holding()); // Cancel came back with the search's thread still held
    QVERIFY(!search.isVisible());
    QVERIFY(!search.Searching());
    hold.Release();
    QTest::qWait(0);
    QCOMPARE(search.List1->ListCount(), 0);
    QCOMPARE(search.Label1->text(), kSearching);
}

QTEST_MAIN(SolveTextSearchTest)
#include "solve_text_search_test.moc"

// The title search window: matches from both catalogues in their order with letter case ignored,
// the status line and the history, opening a result (a title in both collections opens from A to
// K), and the keys that do nothing.

#include "list_entries.h"
#include "platform/list_box.h"
#include "platform/message_box.h"
#include "platform/text_box.h"
#include "window_test_support.h"
#include "windows/history_combo.h"
#include "windows/main_window.h"
#include "windows/solve_viewer.h"
#include "windows/title_search.h"
#include "windows/window_commands.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <string>

using orvane::database::CollectionId;
using orvane::platform::ListBox;
using orvane::testing::BlankFilled;
using orvane::testing::Entries;
using orvane::testing::WindowTestScope;
using orvane::windows::Form1;
using orvane::windows::Form2;
using orvane::windows::Form3;
namespace recorder = orvane::platform::message_box_recorder;

namespace
{

const QString kSearching = QStringLiteral("Searching database... Please wait...");
const QString kNoneFound = QStringLiteral("No titles found matching that description...");

// Both catalogues: the A to K list sorts its titles, the L to Z list keeps them in file order.
// "Shared Tower" is in both, with a different solve in each. Titles are Windows-1252 bytes.
void AddCatalogues(orvane::testing::FixtureDatabase& database)
{
    database.AddSolve(CollectionId::AtoK, "Dark Tower", BlankFilled("Dark Tower solve"));
    database.AddSolve(CollectionId::AtoK, "Castle", BlankFilled("Castle solve"));
    database.AddSolve(CollectionId::AtoK, "Shared Tower", BlankFilled("A to K Shared Tower"));
    database.AddSolve(CollectionId::AtoK,
                      "\xC9"
                      "cole des Tours",
                      BlankFilled("Ecole solve"));
    database.AddSolve(CollectionId::AtoK, "Bell tower", BlankFilled("Bell tower solve"));
    database.AddSolve(CollectionId::LtoZ, "Tower of Zulu", BlankFilled("Zulu solve"));
    database.AddSolve(CollectionId::LtoZ, "Lima", BlankFilled("Lima solve"));
    database.AddSolve(CollectionId::LtoZ, "Shared Tower", BlankFilled("L to Z Shared Tower"));
    database.AddSolve(CollectionId::LtoZ, "Mid TOWER", BlankFilled("Mid solve"));
}

// Starts the program over the catalogues and opens the title search with the main window's
// button: the search window once active; nullptr when the program did not start or the window did
// not become active.
Form2* OpenSearch(WindowTestScope& scope)
{
    AddCatalogues(scope.Database());
    return orvane::testing::EnterAndOpen<Form2>(
        [] { QTest::mouseClick(Form1::Instance().Command1, Qt::LeftButton); });
}

void Search(Form2& search, const QString& text)
{
    orvane::testing::TypeText(search.Combo1, text);
    QTest::keyClick(search.Combo1, Qt::Key_Return);
}

QStringList History(const Form2& search)
{
    QStringList items;
    for (int i = 0; i < search.Combo1->ListCount(); ++i) {
        items.append(search.Combo1->List(i));
    }
    return items;
}

// Records the text of a label each time it is painted.
class PaintedTexts final : public QObject
{
public:
    explicit PaintedTexts(QLabel* label) : label_(label) { label_->installEventFilter(this); }
    ~PaintedTexts() override { label_->removeEventFilter(this); }
    PaintedTexts(const PaintedTexts&) = delete;
    PaintedTexts& operator=(const PaintedTexts&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == label_ && event->type() == QEvent::Paint) {
            texts.append(label_->text());
        }
        return false;
    }

    QStringList texts;

private:
    QLabel* label_;
};

void DoubleClickEntry(ListBox* list, int row)
{
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->RowRect(row).center());
}

} // namespace

class TitleSearchTest final : public QObject
{
    Q_OBJECT

private slots:
    void searchListsMatches_data();
    void searchListsMatches();
    void historyTakesEverySearch();
    void openResult_data();
    void openResult();
    void enterInTheResultsDoesNothing();
    void reopeningClearsResultsAndStatus();
    void emptyCataloguesFindNothing();
    void keysPressNothing();
    void statusWhileSearching();
    void newResultsStartAtTheFirstRow();
};

void TitleSearchTest::searchListsMatches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("status");

    // A to K in the list's sorted order, then L to Z in file order.
    QTest::newRow("any letter case, both collections")
        << "tOWer" << QStringList{"Bell tower",    "Dark Tower",   "Shared Tower",
                                  "Tower of Zulu", "Shared Tower", "Mid TOWER"}
        << "Located 6 total matches!";
    QTest::newRow("one match") << "castle" << QStringList{"Castle"} << "Located 1 total matches!";
    QTest::newRow("none") << "dragon" << QStringList{} << kNoneFound;
    QTest::newRow("accented capital found by its small letter")
        << QStringLiteral("\u00E9cole") << QStringList{QStringLiteral("\u00C9cole des Tours")}
        << "Located 1 total matches!";
    QTest::newRow("inside a word") << "ima" << QStringList{"Lima"} << "Located 1 total matches!";
}

void TitleSearchTest::searchListsMatches()
{
    QFETCH(QString, text);
    QFETCH(QStringList, results);
    QFETCH(QString, status);
    WindowTestScope scope;
    Form2* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form2& search = *opened;

    Search(search, text);

    QCOMPARE(Entries(*search.List1), results);
    QCOMPARE(search.Label1->text(), status);
    // The field is emptied and the text kept in the history; the focus stays in the field.
    QVERIFY(search.Combo1->Text().isEmpty());
    QCOMPARE(History(search), QStringList{text});
    QCOMPARE(QApplication::focusWidget(), search.Combo1);
    QVERIFY(recorder::Shown().isEmpty());
    QVERIFY(!Form3::Exists());
}

void TitleSearchTest::historyTakesEverySearch()
{
    WindowTestScope scope;
    Form2* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form2& search = *opened;

    Search(search, QStringLiteral("tower"));
    Search(search, QStringLiteral("tower"));
    Search(search, QStringLiteral("castle"));
    Search(search, QStringLiteral("tower"));

    QCOMPARE(History(search), (QStringList{"tower", "tower", "castle", "tower"}));
    QVERIFY(search.Combo1->Text().isEmpty());
    // A new search replaces the results of the one before.
    QCOMPARE(search.List1->ListCount(), 6);

    // Picking an entry of the history searches for it again.
    search.Combo1->setCurrentIndex(2);
    QCOMPARE(search.Combo1->Text(), QStringLiteral("castle"));
    QTest::keyClick(search.Combo1, Qt::Key_Return);
    QCOMPARE(Entries(*search.List1), QStringList{"Castle"});
    QCOMPARE(search.Combo1->ListCount(), 5);
}

void TitleSearchTest::openResult_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("solve");
    // Collection 1 is tried first: both copies of a title in both collections open its A to K
    // solve. A title found only in L to Z opens from there.
    QTest::newRow("shared title, A to K copy") << "shared" << 0 << "Shared Tower"
                                               << "A to K Shared Tower";
    QTest::newRow("shared title, L to Z copy") << "shared" << 1 << "Shared Tower"
                                               << "A to K Shared Tower";
    QTest::newRow("A to K only") << "dark" << 0 << "Dark Tower"
                                 << "Dark Tower solve";
    QTest::newRow("L to Z only") << "tower" << 3 << "Tower of Zulu"
                                 << "Zulu solve";
}

void TitleSearchTest::openResult()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(QString, solve);
    WindowTestScope scope;
    Form2* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form2& search = *opened;
    Search(search, text);
    QCOMPARE(search.List1->List(row), title);

    DoubleClickEntry(search.List1, row);

    QVERIFY(Form3::Exists());
    Form3& viewer = Form3::Instance();
    QVERIFY(viewer.isVisible());
    QCOMPARE(viewer.windowTitle(), title);
    QCOMPARE(viewer.Text1->Text(), solve);
    QTRY_COMPARE(QApplication::activeWindow(), &viewer);
    QVERIFY(recorder::Shown().isEmpty());
    // The search window stays as it was behind the viewer.
    QVERIFY(search.isVisible());
    QCOMPARE(search.List1->Text(), title);
}

void TitleSearchTest::enterInTheResultsDoesNothing()
{
    WindowTestScope scope;
    Form2* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form2& search = *opened;
    Search(search, QStringLiteral("castle"));
    search.List1->SetListIndex(0);
    search.List1->Widget()->setFocus();

    QTest::keyClick(search.List1->Widget(), Qt::Key_Return);
    QTest::keyClick(search.List1->Widget(), Qt::Key_Enter);

    QVERIFY(!Form3::Exists());
    QVERIFY(search.isVisible());
    QCOMPARE(search.List1->Text(), QStringLiteral("Castle"));
}

void TitleSearchTest::reopeningClearsResultsAndStatus()
{
    WindowTestScope scope;
    // Made on first reference: hidden and disabled until the search command shows it.
    Form2& fresh = Form2::Instance();
    QVERIFY(!fresh.isVisible());
    QVERIFY(!fresh.isEnabled());
    Form2::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    Form2* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form2& search = *opened;
    QVERIFY(search.isEnabled());
    Search(search, QStringLiteral("tower"));
    QTest::keyClicks(search.Combo1, QStringLiteral("half typed"));

    QTest::mouseClick(search.command1, Qt::LeftButton);
    QVERIFY(!search.isVisible());
    QVERIFY(Form2::Exists());

    // The menu entry opens the same window: results and status cleared, history kept.
    // The desktop gives the main window the focus again, as a window manager does.
    Form1::Instance().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form1::Instance()));
    Form1::Instance().search->trigger();
    QCOMPARE(&Form2::Instance(), &search);
    QVERIFY(QTest::qWaitForWindowActive(&search));
    QCOMPARE(search.List1->ListCount(), 0);
    QVERIFY(search.Label1->text().isEmpty());
    QCOMPARE(History(search), QStringList{"tower"});
    QCOMPARE(QApplication::focusWidget(), search.Combo1);
    QCOMPARE(search.Combo1->Text(), QStringLiteral("half typed"));
}

void TitleSearchTest::emptyCataloguesFindNothing()
{
    WindowTestScope scope;
    // All four database files exist and hold nothing: both catalogues are empty.
    QVERIFY(orvane::testing::EnterProgram());
    QCOMPARE(Form1::Instance().List1->ListCount(), 0);
    QCOMPARE(Form1::Instance().List2->ListCount(), 0);
    orvane::windows::OpenTitleSearch();
    Form2& search = Form2::Instance();

    Search(search, QStringLiteral("a"));

    QCOMPARE(search.List1->ListCount(), 0);
    QCOMPARE(search.Label1->text(), kNoneFound);
}

void TitleSearchTest::keysPressNothing()
{
    WindowTestScope scope;
    Form2* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form2& search = *opened;
    Search(search, QStringLiteral("castle"));

    // Enter with an empty field is no search: the results and the status stay.
    QTest::keyClick(search.Combo1, Qt::Key_Return);
    QCOMPARE(search.List1->ListCount(), 1);
    QCOMPARE(search.Label1->text(), QStringLiteral("Located 1 total matches!"));
    QCOMPARE(search.Combo1->ListCount(), 1);

    // Esc closes nothing, wherever the focus is.
    QTest::keyClick(search.Combo1, Qt::Key_Escape);
    search.List1->Widget()->setFocus();
    QTest::keyClick(search.List1->Widget(), Qt::Key_Escape);
    QVERIFY(search.isVisible());

    // Tab order: field, results, Cancel; Alt+C is Cancel.
    search.Combo1->setFocus();
    for (QWidget* next : QList<QWidget*>{search.List1->Widget(), search.command1, search.Combo1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(&search, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!search.isVisible());

    // No close box is asked for; a close request from the desktop (a close button the window
    // manager draws anyway, Alt+F4) is Cancel: the window is hidden, not destroyed, and keeps
    // its history.
    QCOMPARE(search.windowType(), Qt::Tool);
    QVERIFY(!search.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!search.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!search.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QTest::mouseClick(Form1::Instance().Command1, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(&search));
    search.windowHandle()->close();
    QVERIFY(!search.isVisible());
    QVERIFY(Form2::Exists());
    QCOMPARE(search.Combo1->ListCount(), 1);
}

void TitleSearchTest::statusWhileSearching()
{
    WindowTestScope scope;
    Form2* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form2& search = *opened;
    PaintedTexts painted(search.Label1);

    Search(search, QStringLiteral("tower"));

    // The status line is painted with the wait message before the scan holds the event loop.
    QVERIFY(painted.texts.contains(kSearching));
    QCOMPARE(search.Label1->text(), QStringLiteral("Located 6 total matches!"));
}

// However far the results before were scrolled, a search's results are shown from the first.
void TitleSearchTest::newResultsStartAtTheFirstRow()
{
    WindowTestScope scope;
    for (int room = 1; room <= 40; ++room) {
        scope.Database().AddSolve(CollectionId::LtoZ, "Room " + std::to_string(room),
                                  BlankFilled("A room"));
    }
    Form2* const opened = OpenSearch(scope);
    QVERIFY(opened != nullptr);
    Form2& search = *opened;
    Search(search, QStringLiteral("room"));
    // The results are laid out, as they are before the user's next key.
    QCoreApplication::processEvents();
    search.List1->Widget()->setFocus();
    QTest::keyClick(search.List1->Widget(), Qt::Key_End);
    QVERIFY(search.List1->RowRect(0).top() < 0);

    Search(search, QStringLiteral("o"));

    QCOMPARE(search.List1->List(0), QStringLiteral("Bell tower"));
    QCOMPARE(search.List1->RowRect(0).top(), 0);
}

QTEST_MAIN(TitleSearchTest)
#include "title_search_test.moc"

// The main window: opening titles from both catalogues, the exit confirmation, the tabs and the
// Tab order over the two stacked lists.

#include "catalogue/ansi_text.h"
#include "list_entries.h"
#include "platform/list_box.h"
#include "platform/message_box.h"
#include "platform/shown_text.h"
#include "platform/text_box.h"
#include "window_test_support.h"
#include "windows/history_combo.h"
#include "windows/main_window.h"
#include "windows/solve_viewer.h"
#include "windows/tab_strip.h"
#include "windows/title_search.h"
#include "windows/window_commands.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QWindow>

using orvane::database::CollectionId;
using orvane::platform::ListBox;
using orvane::testing::BlankFilled;
using orvane::testing::View;
using orvane::testing::WindowTestScope;
using orvane::windows::Form1;
using orvane::windows::Form3;
namespace recorder = orvane::platform::message_box_recorder;

namespace
{

// Two small catalogues; each solve's text names its title so that a mix-up shows.
void AddCatalogues(orvane::testing::FixtureDatabase& database)
{
    database.AddSolve(CollectionId::AtoK, "Bravo", BlankFilled("Solve of Bravo\r\nLine 2"));
    database.AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha\r\nLine 2"));
    database.AddSolve(CollectionId::LtoZ, "Zulu", BlankFilled("Solve of Zulu"));
    database.AddSolve(CollectionId::LtoZ, "Lima", BlankFilled("Solve of Lima"));
}

int IndexOf(const ListBox* list, const QString& title)
{
    for (int i = 0; i < list->ListCount(); ++i) {
        if (list->List(i) == title) {
            return i;
        }
    }
    return -1;
}

void DoubleClickEntry(ListBox* list, int row)
{
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->RowRect(row).center());
}

void PressEnterOnEntry(ListBox* list, int row)
{
    list->SetListIndex(row);
    list->Widget()->setFocus();
    QTest::keyClick(list->Widget(), Qt::Key_Return);
}

void SelectTab(Form1& main, int index)
{
    const QRect tab = main.TabStrip1->tabRect(index - 1);
    QTest::mouseClick(main.TabStrip1, Qt::LeftButton, {}, tab.center());
}

QWidget* PressTab(Qt::Key key = Qt::Key_Tab)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    return QApplication::focusWidget();
}

} // namespace

class MainWindowTest final : public QObject
{
    Q_OBJECT

private slots:
    void opensTitle_data();
    void opensTitle();
    void secondTitleReplacesFirst();
    void viewerComesToFrontWithCaptionAsTyped();
    void titlesBeyondAsciiRoundTrip();
    void captionShowsANulAsTheListDoes();
    void longTitleIsShownCutAndLoadedWhole();
    void exitConfirmation_data();
    void exitConfirmation();
    void tabsShowOneListAndTabSkipsTheHiddenOne();
    void keysFromNoSelectionOpenTheEndTitles_data();
    void keysFromNoSelectionOpenTheEndTitles();
    void everyControlHasAnAccessibleName();
    void menusAndTipsAreDrawnInTheControlsFamily();
};

void MainWindowTest::opensTitle_data()
{
    QTest::addColumn<int>("collection");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("A to K, double-click") << 1 << false << "Alpha"
                                          << "Solve of Alpha\r\nLine 2";
    QTest::newRow("A to K, Enter") << 1 << true << "Bravo"
                                   << "Solve of Bravo\r\nLine 2";
    QTest::newRow("L to Z, double-click") << 2 << false << "Lima"
                                          << "Solve of Lima";
    QTest::newRow("L to Z, Enter") << 2 << true << "Zulu"
                                   << "Solve of Zulu";
}

void MainWindowTest::opensTitle()
{
    QFETCH(int, collection);
    QFETCH(bool, byEnter);
    QFETCH(QString, title);
    QFETCH(QString, text);
    WindowTestScope scope;
    AddCatalogues(scope.Database());
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    SelectTab(main, collection);
    ListBox* list = collection == 1 ? main.List1 : main.List2;
    const int row = IndexOf(list, title);
    QVERIFY(row >= 0);

    if (byEnter) {
        PressEnterOnEntry(list, row);
    } else {
        DoubleClickEntry(list, row);
    }

    QVERIFY(Form3::Exists());
    Form3& viewer = Form3::Instance();
    QVERIFY(viewer.isVisible());
    QCOMPARE(viewer.windowTitle(), title);
    QCOMPARE(viewer.Text1->Text(), text);
    // The bar stays shown, full, over the status line until Print.
    QVERIFY(viewer.ProgressBar1->isVisible());
    QCOMPARE(viewer.ProgressBar1->value(), 100);
    QVERIFY(recorder::Shown().isEmpty());
}

void MainWindowTest::secondTitleReplacesFirst()
{
    WindowTestScope scope;
    AddCatalogues(scope.Database());
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    DoubleClickEntry(main.List1, IndexOf(main.List1, "Alpha"));
    Form3* first = &Form3::Instance();
    QCOMPARE(first->windowTitle(), QStringLiteral("Alpha"));

    DoubleClickEntry(main.List1, IndexOf(main.List1, "Bravo"));

    // The same viewer, with the caption and the whole text of the second title.
    QCOMPARE(&Form3::Instance(), first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Bravo"));
    QCOMPARE(first->Text1->Text(), QStringLiteral("Solve of Bravo\r\nLine 2"));
}

void MainWindowTest::viewerComesToFrontWithCaptionAsTyped()
{
    WindowTestScope scope;
    AddCatalogues(scope.Database());
    scope.Database().AddSolve(CollectionId::AtoK, "Save [*] Point", BlankFilled("Solve of it"));
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    DoubleClickEntry(main.List1, IndexOf(main.List1, "Alpha"));
    Form3& viewer = Form3::Instance();
    viewer.setWindowState(Qt::WindowMinimized);
    main.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &main);

    DoubleClickEntry(main.List1, IndexOf(main.List1, "Save [*] Point"));

    // The caption reads as the title does, "[*]" included, and the viewer is back in front.
    QCOMPARE(viewer.windowHandle()->title(), QStringLiteral("Save [*] Point"));
    QVERIFY(!viewer.isMinimized());
    QTRY_COMPARE(QApplication::activeWindow(), &viewer);
    QCOMPARE(viewer.Text1->Text(), QStringLiteral("Solve of it"));
}

void MainWindowTest::titlesBeyondAsciiRoundTrip()
{
    WindowTestScope scope;
    // Windows-1252 bytes: e9 é, 80 €, 81 unassigned, ae ®, fc ü, df ß, 9c œ.
    scope.Database().AddSolve(CollectionId::AtoK, "Caf\xe9 \x80\x81 Quest\xae",
                              BlankFilled("Men\xfc: Stra\xdf"
                                          "e \x9c"));
    scope.Database().AddSolve(CollectionId::AtoK, "Cafe Quest", BlankFilled("plain"));
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    const QString title = QStringLiteral(u"Café €\u0081 Quest®");
    const int row = IndexOf(main.List1, title);
    QVERIFY2(row >= 0, qPrintable(main.List1->List(0) + " / " + main.List1->List(1)));

    PressEnterOnEntry(main.List1, row);

    Form3& viewer = Form3::Instance();
    QCOMPARE(viewer.windowTitle(), title);
    QCOMPARE(viewer.Text1->Text(), QStringLiteral(u"Menü: Straße œ"));
}

// A NUL byte in a title: the list draws it as the toolkit draws that character (the symbol for
// null, U+2400), and the caption shows the same, rather than end at it.
void MainWindowTest::captionShowsANulAsTheListDoes()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, std::string("A\0B", 3), BlankFilled("Solve"));
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    const QString title = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    const int row = IndexOf(main.List1, title);
    QVERIFY(row >= 0);

    DoubleClickEntry(main.List1, row);

    Form3& viewer = Form3::Instance();
    QCOMPARE(viewer.windowHandle()->title(), QStringLiteral(u"A\u2400B"));
    QCOMPARE(viewer.Text1->Text(), QStringLiteral("Solve"));
}

// A title of a thousand characters: its row and the viewer's caption show its beginning, cut, while
// the catalogue holds, the search finds and the loader looks up the whole title.
void MainWindowTest::longTitleIsShownCutAndLoadedWhole()
{
    const std::string title = "Long " + std::string(1000, 'o') + " Road Ending";
    const QString wholeTitle = QString::fromLatin1(title);
    WindowTestScope scope;
    AddCatalogues(scope.Database());
    scope.Database().AddSolve(CollectionId::LtoZ, title, BlankFilled("Solve of the long road"));
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    SelectTab(main, 2);
    const int row = IndexOf(main.List2, wholeTitle);
    QVERIFY(row >= 0);
    const auto cut = [&](const QString& shown) {
        return shown.size() <= orvane::platform::kLongestShownText && shown.endsWith(u'\u2026') &&
               wholeTitle.startsWith(shown.chopped(1));
    };
    const QString shownRow = View(*main.List2).model()->index(row, 0).data().toString();
    QVERIFY2(cut(shownRow), qPrintable(shownRow));

    PressEnterOnEntry(main.List2, row);
    Form3& viewer = Form3::Instance();
    QVERIFY(viewer.isVisible());
    QVERIFY2(cut(viewer.windowTitle()), qPrintable(viewer.windowTitle()));
    QVERIFY2(cut(viewer.windowHandle()->title()), qPrintable(viewer.windowHandle()->title()));
    QCOMPARE(viewer.Text1->Text(), QStringLiteral("Solve of the long road"));

    orvane::windows::OpenTitleSearch();
    auto& search = orvane::windows::Form2::Instance();
    orvane::testing::TypeText(search.Combo1, QStringLiteral("road ending"));
    QTest::keyClick(search.Combo1, Qt::Key_Return);
    QCOMPARE(search.List1->ListCount(), 1);
    QCOMPARE(search.List1->List(0), wholeTitle);
    const QString shownResult = View(*search.List1).model()->index(0, 0).data().toString();
    QVERIFY2(cut(shownResult), qPrintable(shownResult));
}

void MainWindowTest::exitConfirmation_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("close box") << false;
    QTest::newRow("File, Exit") << true;
}

void MainWindowTest::exitConfirmation()
{
    QFETCH(bool, fromMenu);
    WindowTestScope scope;
    AddCatalogues(scope.Database());
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    DoubleClickEntry(main.List1, IndexOf(main.List1, "Alpha"));
    const auto requestExit = [&] {
        if (fromMenu) {
            main.exitds->trigger();
        } else {
            // As the window manager asks, for the close box and Alt+F4 alike.
            main.windowHandle()->close();
        }
    };

    recorder::QueueAnswer(orvane::platform::kAnswerNo);
    requestExit();

    auto shown = recorder::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Do you wish to exit Orvane '97?"));
    QCOMPARE(shown[0].buttons, orvane::platform::kButtonsYesNo);
    QCOMPARE(shown[0].caption, QStringLiteral("Quit"));
    // No: the program goes on with every window as it was.
    QVERIFY(scope.EndedWith().isEmpty());
    QVERIFY(main.isVisible());
    QVERIFY(Form3::Exists());
    QVERIFY(Form3::Instance().isVisible());
    QCOMPARE(Form3::Instance().Text1->Text(), QStringLiteral("Solve of Alpha\r\nLine 2"));

    recorder::QueueAnswer(orvane::platform::kAnswerYes);
    requestExit();

    QCOMPARE(recorder::Shown().size(), 2);
    QCOMPARE(scope.EndedWith(), QList<int>{0});
}

void MainWindowTest::tabsShowOneListAndTabSkipsTheHiddenOne()
{
    WindowTestScope scope;
    AddCatalogues(scope.Database());
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    QCOMPARE(main.TabStrip1->tabText(0), QStringLiteral("IBM - &A Through K Collection"));
    QCOMPARE(main.TabStrip1->tabToolTip(0), QStringLiteral("View solves A-K"));
    QCOMPARE(main.TabStrip1->tabText(1), QStringLiteral("IBM - &L Through Z Collection"));
    QCOMPARE(main.TabStrip1->tabToolTip(1), QStringLiteral("View Solves L-Z"));
    // Both lists lie in the same place.
    QCOMPARE(main.List1->Widget()->geometry(), main.List2->Widget()->geometry());
    QTRY_COMPARE(QApplication::focusWidget(), main.TabStrip1);

    // First tab: Tab goes tab strip, List1, Command1, Command2, and round again.
    QVERIFY(main.List1->Widget()->isVisible());
    QCOMPARE(PressTab(), main.List1->Widget());
    QCOMPARE(PressTab(), main.Command1);
    QCOMPARE(PressTab(), main.Command2);
    QCOMPARE(PressTab(), main.TabStrip1);

    SelectTab(main, 2);

    QCOMPARE(main.TabStrip1->SelectedIndex(), 2);
    QVERIFY(main.List2->Widget()->isVisible());
    QVERIFY(!main.List1->Widget()->isVisible());
    QCOMPARE(QApplication::focusWidget(), main.TabStrip1);
    QCOMPARE(PressTab(), main.List2->Widget());
    QCOMPARE(PressTab(), main.Command1);
    QCOMPARE(PressTab(Qt::Key_Backtab), main.List2->Widget());
    QCOMPARE(PressTab(Qt::Key_Backtab), main.TabStrip1);

    // Back to the first tab with the keyboard: List2 is out of the Tab order again.
    QTest::keyClick(main.TabStrip1, Qt::Key_Left);

    QCOMPARE(main.TabStrip1->SelectedIndex(), 1);
    QVERIFY(main.List1->Widget()->isVisible());
    QVERIFY(!main.List2->Widget()->isVisible());
    QCOMPARE(PressTab(), main.List1->Widget());
    QCOMPARE(PressTab(), main.Command1);
}

void MainWindowTest::keysFromNoSelectionOpenTheEndTitles_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("Home") << int(Qt::Key_Home) << "Alpha"
                          << "Solve of Alpha\r\nLine 2";
    QTest::newRow("Down") << int(Qt::Key_Down) << "Alpha"
                          << "Solve of Alpha\r\nLine 2";
    QTest::newRow("End") << int(Qt::Key_End) << "Bravo"
                         << "Solve of Bravo\r\nLine 2";
}

// Tab from the tab strip into the A to K list, where nothing is selected yet: the first key
// selects an entry at the end it names, and Enter opens that title.
void MainWindowTest::keysFromNoSelectionOpenTheEndTitles()
{
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(QString, text);
    WindowTestScope scope;
    AddCatalogues(scope.Database());
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    QTRY_COMPARE(QApplication::focusWidget(), main.TabStrip1);
    QCOMPARE(PressTab(), main.List1->Widget());
    QCOMPARE(main.List1->ListIndex(), -1);

    QTest::keyClick(main.List1->Widget(), Qt::Key(key));
    QTest::keyClick(main.List1->Widget(), Qt::Key_Return);
    QVERIFY(Form3::Exists());
    Form3& viewer = Form3::Instance();
    QCOMPARE(viewer.windowTitle(), title);
    QCOMPARE(viewer.Text1->Text(), text);
}

void MainWindowTest::everyControlHasAnAccessibleName()
{
    WindowTestScope scope;
    AddCatalogues(scope.Database());
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    DoubleClickEntry(main.List1, 0);
    Form3& viewer = Form3::Instance();

    // What a screen reader says for each control: its caption, or what it holds.
    const QList<QPair<QWidget*, QString>> expected = {
        {main.List1->Widget(), "A to K titles"},
        {main.List2->Widget(), "L to Z titles"},
        {main.Command1, "Search for Solve"},
        {main.Command2, "Display Version Info"},
        {main.Frame1, "Orvane '97 -=- By: Kestrow"},
        {viewer.Text1->Widget(), "Solve text"},
        {viewer.Command2, "Print Solve"},
        {viewer.Command3, "Search for text"},
        {viewer.Command1, "Cancel"},
    };
    for (const auto& [control, name] : expected) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
    // And no control of either window goes without a name or, for a status line, a description;
    // object names stay the control names.
    for (QWidget* window : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&viewer)}) {
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (control->objectName().isEmpty() || control->objectName().startsWith("qt_")) {
                continue; // parts that Qt adds inside a control
            }
            QVERIFY2(!control->accessibleName().isEmpty() ||
                         !control->accessibleDescription().isEmpty(),
                     qPrintable(control->objectName()));
        }
    }
    // The status line is read out by what it says at the time.
    viewer.Label1->setText(QStringLiteral("Successfully spooled solve..."));
    QCOMPARE(QAccessible::queryAccessibleInterface(viewer.Label1)->text(QAccessible::Name),
             QStringLiteral("Successfully spooled solve..."));
    QCOMPARE(main.findChild<QListView*>("List1"), main.List1->Widget());
}

// Menus and tool tips are windows of their own, which take no font from the window they belong to:
// they are drawn in the family of the menu bar and the controls all the same.
void MainWindowTest::menusAndTipsAreDrawnInTheControlsFamily()
{
    WindowTestScope scope;
    AddCatalogues(scope.Database());
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    const QString family = QFontInfo(main.List1->Widget()->font()).family();
    QCOMPARE(QFontInfo(main.menuBar()->font()).family(), family);

    // A text box's own menu is made when it is opened, and takes its font as it is shown.
    QMenu later;
    later.ensurePolished();
    const QList<QPair<QString, QFont>> fonts = {
        {QStringLiteral("File menu"), main.Filemenu->font()},
        {QStringLiteral("Options menu"), main.options->font()},
        {QStringLiteral("menu made later"), later.font()},
        {QStringLiteral("tool tip"), QToolTip::font()},
    };
    for (const auto& [what, font] : fonts) {
        QVERIFY2(QFontInfo(font).family() == family,
                 qPrintable(what + QStringLiteral(": ") + QFontInfo(font).family()));
    }
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

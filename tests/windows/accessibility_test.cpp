// The windows as a screen reader meets them: each one a window or a dialog named by its caption,
// and the solve on view read out as the user reads it on the screen.

#include "platform/announcement.h"
#include "platform/list_box.h"
#include "platform/text_box.h"
#include "window_test_support.h"
#include "windows/find_dialog.h"
#include "windows/history_combo.h"
#include "windows/main_window.h"
#include "windows/solve_text_search.h"
#include "windows/solve_viewer.h"
#include "windows/startup.h"
#include "windows/tab_strip.h"
#include "windows/title_screen.h"
#include "windows/title_search.h"
#include "windows/version_info.h"
#include "windows/window_commands.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <tuple>
#include <utility>

using orvane::database::CollectionId;
using orvane::testing::BlankFilled;
using orvane::testing::WindowTestScope;
using namespace orvane::windows;

namespace
{

QAccessibleInterface* Accessible(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible == nullptr) {
        qWarning("%s has no accessible interface", qPrintable(widget->objectName()));
    }
    return accessible;
}

} // namespace

class AccessibilityTest final : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowIsAWindowNamedByItsCaption();
    void viewerCaptionIsReadAsShown_data();
    void viewerCaptionIsReadAsShown();
    void solveIsReadWithoutHiddenCharacters_data();
    void solveIsReadWithoutHiddenCharacters();
    void searchFieldsAreReadByTheirNames();
    void versionWindowIsDescribedByItsFigures();
    void listRowsAreReadAndPressOpensThem();
    void outcomesAreToldAsNotifications();
    void tabStripKeepsItsNameAndHasItsTabs();
    void progressBarsLieInStatusBars();
};

void AccessibilityTest::everyWindowIsAWindowNamedByItsCaption()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
    QVERIFY(StartUp());
    // The title screen, before it gives way to the main window.
    QAccessibleInterface* titleScreen = Accessible(&Form4::Instance());
    QVERIFY(titleScreen);
    QCOMPARE(titleScreen->role(), QAccessible::Window);
    QCOMPARE(titleScreen->text(QAccessible::Name), QStringLiteral("Orvane '97"));

    QVERIFY(orvane::testing::EnterProgram());
    OpenTitle(QStringLiteral("Alpha"), CollectionId::AtoK);
    ShowFindDialog();
    OpenTitleSearch();
    OpenSolveTextSearch();
    ShowVersionInfo();
    // The windows in the task bar are windows; the small tool windows beside them are dialogs.
    const struct {
        QWidget* window;
        QAccessible::Role role;
        QString name;
    } expected[] = {
        {&Form1::Instance(), QAccessible::Window, QStringLiteral("Orvane '97")},
        {&Form3::Instance(), QAccessible::Window, QStringLiteral("Alpha")},
        {&Form8::Instance(), QAccessible::Dialog, QStringLiteral("Search for text...")},
        {&Form2::Instance(), QAccessible::Dialog, QStringLiteral("Search For Solve")},
        {&Form6::Instance(), QAccessible::Dialog, QStringLiteral("Search Solve Text")},
        {&Form5::Instance(), QAccessible::Dialog, QStringLiteral("Version Information")},
    };
    for (const auto& [window, role, name] : expected) {
        QAccessibleInterface* accessible = Accessible(window);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QVERIFY2(!accessible->state().invisible, qPrintable(window->objectName()));
    }
}

void AccessibilityTest::viewerCaptionIsReadAsShown_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("Bravo");
    // The toolkit would read [*] as the place of a modified mark.
    QTest::newRow("with [*]") << QStringLiteral("Castle [*] II");
}

// The viewer's name follows its caption from one title to the next.
void AccessibilityTest::viewerCaptionIsReadAsShown()
{
    QFETCH(QString, title);
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
    QVERIFY(orvane::testing::EnterProgram());
    OpenTitle(QStringLiteral("Alpha"), CollectionId::AtoK);
    QAccessibleInterface* viewer = Accessible(&Form3::Instance());
    QVERIFY(viewer);
    QCOMPARE(viewer->text(QAccessible::Name), QStringLiteral("Alpha"));

    OpenTitle(title, CollectionId::AtoK);
    QCOMPARE(viewer->text(QAccessible::Name), title);
}

void AccessibilityTest::solveIsReadWithoutHiddenCharacters_data()
{
    QTest::addColumn<QByteArray>("solve");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("selected");
    QTest::newRow("line ends") << QByteArray("First line\r\nSecond line\r\nThird")
                               << QStringLiteral("First line\nSecond line\nThird")
                               << QStringLiteral("Second");
    QTest::newRow("empty lines") << QByteArray("Top\r\n\r\n\r\nBottom line")
                                 << QStringLiteral("Top\n\n\nBottom line")
                                 << QStringLiteral("line");
    QTest::newRow("letters beyond ASCII")
        << QByteArray("Caf\xE9\r\nna\xEFve \xE9tude")
        << QStringLiteral("Caf\u00E9\nna\u00EFve \u00E9tude") << QStringLiteral("\u00E9tude");
}

// A screen reader reads the text box line by line as it is shown: no stand-in for the CR of a
// line end, and the find dialog's match selected where the reader sees it.
void AccessibilityTest::solveIsReadWithoutHiddenCharacters()
{
    QFETCH(QByteArray, solve);
    QFETCH(QString, read);
    QFETCH(QString, selected);
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled(solve.toStdString()));
    QVERIFY(orvane::testing::EnterProgram());
    OpenTitle(QStringLiteral("Alpha"), CollectionId::AtoK);
    Form3& viewer = Form3::Instance();
    QCOMPARE(viewer.Text1->Text().size(), solve.size());

    QAccessibleInterface* text = Accessible(viewer.Text1->Widget());
    QVERIFY(text);
    QCOMPARE(text->text(QAccessible::Value), read);
    QAccessibleTextInterface* reader = text->textInterface();
    QVERIFY(reader);
    QCOMPARE(reader->characterCount(), read.size());
    QCOMPARE(reader->text(0, reader->characterCount()), read);

    ShowFindDialog();
    Form8& dialog = Form8::Instance();
    orvane::testing::TypeText(dialog.Combo1, selected);
    QTest::keyClick(dialog.Combo1, Qt::Key_Return);
    QCOMPARE(viewer.Text1->SelText(), selected);
    QCOMPARE(reader->selectionCount(), 1);
    int start = -1;
    int end = -1;
    reader->selection(0, &start, &end);
    QCOMPARE(read.mid(start, end - start), selected);
    QCOMPARE(reader->text(start, end), selected);
}

// The text fields of the searches are read by their names, not by what was typed into them: the
// combo box and the field inside it, which takes the keys; what was typed is the box's value.
void AccessibilityTest::searchFieldsAreReadByTheirNames()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Alpha"));
    QVERIFY(orvane::testing::EnterProgram());
    OpenTitleSearch();
    OpenSolveTextSearch();
    for (const auto& [combo, name] :
         {std::pair<QComboBox*, QString>{Form2::Instance().Combo1, QStringLiteral("Title text")},
          std::pair<QComboBox*, QString>{Form6::Instance().Combo1, QStringLiteral("Solve text")}}) {
        orvane::testing::TypeText(combo, QStringLiteral("tower"));
        for (QWidget* field :
             {static_cast<QWidget*>(combo), static_cast<QWidget*>(combo->lineEdit())}) {
            QAccessibleInterface* read = Accessible(field);
            QVERIFY(read);
            QCOMPARE(read->text(QAccessible::Name), name);
        }
        QCOMPARE(Accessible(combo)->text(QAccessible::Value), QStringLiteral("tower"));
        QVERIFY(Accessible(combo)->state().editable);
    }
}

// The version window is described by its headings and figures, which a screen reader reads as
// the window opens.
void AccessibilityTest::versionWindowIsDescribedByItsFigures()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Alpha"));
    scope.Database().AddSolve(CollectionId::AtoK, "Bravo", BlankFilled("Bravo"));
    scope.Database().AddSolve(CollectionId::LtoZ, "Mill", BlankFilled("Mill"));
    QVERIFY(orvane::testing::EnterProgram());
    ShowVersionInfo();
    const QString description = Accessible(&Form5::Instance())->text(QAccessible::Description);
    for (const char* figure : {"Version: v1.9 for Windows 95", "Date: January 24th, 1997",
                               "Email: ", "Total Solves: 3"}) {
        QVERIFY2(description.contains(QLatin1StringView(figure)), qPrintable(description));
    }
}

// Each list is read row by row as it shows its entries, and a screen reader's "press" on a row
// opens it as a double-click does: the two catalogues and the results of both searches.
void AccessibilityTest::listRowsAreReadAndPressOpensThem()
{
    WindowTestScope scope;
    auto& database = scope.Database();
    database.AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Go north to the tower."));
    database.AddSolve(CollectionId::AtoK, "Bravo", BlankFilled("Wait."));
    database.AddSolve(CollectionId::LtoZ, "Mill", BlankFilled("The mill by the tower."));
    QVERIFY(orvane::testing::EnterProgram());
    OpenTitleSearch();
    Form2& titles = Form2::Instance();
    orvane::testing::TypeText(titles.Combo1, QStringLiteral("mill"));
    QTest::keyClick(titles.Combo1, Qt::Key_Return);
    OpenSolveTextSearch();
    Form6& texts = Form6::Instance();
    orvane::testing::TypeText(texts.Combo1, QStringLiteral("tower"));
    QTest::keyClick(texts.Combo1, Qt::Key_Return);
    QTRY_VERIFY(!texts.Searching());

    const struct {
        orvane::platform::ListBox* list;
        int row;
        const char* name;
        const char* opened;
    } cases[] = {
        {Form1::Instance().List1, 1, "Bravo", "Bravo"},
        {Form1::Instance().List2, 0, "Mill", "Mill"},
        {titles.List1, 0, "Mill", "Mill"},
        {texts.List1, 1, "Mill (1): The mill by the tower.", "Mill"},
    };
    for (const auto& each : cases) {
        const QString list = each.list->Widget()->objectName() + QLatin1Char(' ') + each.name;
        QAccessibleInterface* listed = Accessible(each.list->Widget());
        QVERIFY2(listed, qPrintable(list));
        QCOMPARE(listed->role(), QAccessible::List);
        QCOMPARE(listed->childCount(), each.list->ListCount());
        QAccessibleInterface* row = listed->child(each.row);
        QVERIFY2(row, qPrintable(list));
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), QLatin1StringView(each.name));
        QCOMPARE(row->parent(), listed);
        QCOMPARE(listed->indexOfChild(row), each.row);
        // The same row is the same object each time it is asked for.
        QCOMPARE(listed->child(each.row), row);
        QAccessibleActionInterface* actions = row->actionInterface();
        QVERIFY2(actions, qPrintable(list));
        QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());

        actions->doAction(QAccessibleActionInterface::pressAction());

        QVERIFY2(Form3::Exists(), qPrintable(list));
        QCOMPARE(Form3::Instance().windowTitle(), QLatin1StringView(each.opened));
        QCOMPARE(each.list->ListIndex(), each.row);
        QVERIFY(row->state().selected);
        Form3::Unload();
    }
}

// The outcome of a search is shown in the status line and told to a screen reader as a
// notification that the window shows as it ends, named by the same text.
void AccessibilityTest::outcomesAreToldAsNotifications()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Go north to the tower."));
    QVERIFY(orvane::testing::EnterProgram());
    OpenTitleSearch();
    Form2& titles = Form2::Instance();
    OpenSolveTextSearch();
    Form6& texts = Form6::Instance();

    for (const auto& [combo, status, text] :
         {std::tuple<QComboBox*, QLabel*, QString>{titles.Combo1, titles.Label1,
                                                   QStringLiteral("alpha")},
          std::tuple<QComboBox*, QLabel*, QString>{texts.Combo1, texts.Label1,
                                                   QStringLiteral("tower")}}) {
        orvane::testing::TypeText(combo, text);
        QTest::keyClick(combo, Qt::Key_Return);
        QTRY_VERIFY(!texts.Searching());
        auto* note = combo->window()->findChild<orvane::platform::Announcer*>();
        QVERIFY2(note, qPrintable(combo->window()->objectName()));
        QVERIFY(note->isVisible());
        QAccessibleInterface* told = Accessible(note);
        QCOMPARE(told->role(), QAccessible::Notification);
        QCOMPARE(told->text(QAccessible::Name), status->text());
        // Nothing of it shows on the screen.
        QVERIFY(note->size().isEmpty());
    }
}

// The collection tabs are read as a tab list by their own name, with the two tabs as its children;
// a screen reader's "press" on a tab shows its list, as a click does.
void AccessibilityTest::tabStripKeepsItsNameAndHasItsTabs()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::LtoZ, "Mill", BlankFilled("Mill"));
    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    QAccessibleInterface* strip = Accessible(main.TabStrip1);
    QVERIFY(strip);
    QCOMPARE(strip->role(), QAccessible::PageTabList);
    QCOMPARE(strip->text(QAccessible::Name), QStringLiteral("Collections"));
    QCOMPARE(strip->childCount(), 2);
    QAccessibleInterface* second = strip->child(1);
    QVERIFY(second);
    QCOMPARE(second->role(), QAccessible::PageTab);
    QCOMPARE(second->text(QAccessible::Name), main.TabStrip1->tabText(1).remove(QLatin1Char('&')));
    QCOMPARE(strip->indexOfChild(second), 1);
    QVERIFY(strip->child(0)->state().selected);
    QVERIFY(!second->state().selected);

    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    QVERIFY(second->state().selected);
    QVERIFY(main.List2->Widget()->isVisible());
    QVERIFY(!main.List1->Widget()->isVisible());
    // The strip keeps its name whichever tab is selected.
    QCOMPARE(strip->text(QAccessible::Name), QStringLiteral("Collections"));
}

// The bars of the viewer and of the solve text search lie in status bars, whose progress a screen
// reader reads only when asked: not at each step, nor before the title or the outcome.
void AccessibilityTest::progressBarsLieInStatusBars()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Alpha"));
    QVERIFY(orvane::testing::EnterProgram());
    OpenSolveTextSearch();
    for (QProgressBar* bar : {Form3::Instance().ProgressBar1, Form6::Instance().ProgressBar1}) {
        QAccessibleInterface* read = Accessible(bar);
        QVERIFY(read);
        QVERIFY(read->parent());
        QCOMPARE(read->parent()->role(), QAccessible::StatusBar);
    }
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"

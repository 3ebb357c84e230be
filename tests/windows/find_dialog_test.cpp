// The find dialog: successive Finds over the solve on view (overlapping matches, search from start,
// match case, a text that changes only in letter case), the history of searched texts, the state
// kept while the dialog is hidden, and the keys that must press nothing.

#include "platform/message_box.h"
#include "platform/text_box.h"
#include "window_test_support.h"
#include "windows/find_dialog.h"
#include "windows/history_combo.h"
#include "windows/solve_viewer.h"
#include "windows/window_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

using orvane::database::CollectionId;
using orvane::testing::BlankFilled;
using orvane::testing::WindowTestScope;
using orvane::windows::Form3;
using orvane::windows::Form8;
namespace recorder = orvane::platform::message_box_recorder;

namespace
{

const QString kNotFound = QStringLiteral("Text not found!");

// One Find: the text typed, the two check boxes, and the selection start it must give in the
// viewer (-1: "Text not found!" and the selection left as it was).
struct FindStep {
    QString text;
    bool matchCase = false;
    bool fromStart = false;
    int selStart = -1;
};
using FindSteps = QList<FindStep>;

// Opens a solve whose text is `text` (Windows-1252 bytes) in the viewer, as the main window does.
Form3& ViewSolve(WindowTestScope& scope, std::string_view text)
{
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled(text));
    orvane::windows::OpenTitle(QStringLiteral("Alpha"), CollectionId::AtoK);
    return Form3::Instance();
}

Form8& OpenDialog()
{
    orvane::windows::ShowFindDialog();
    Form8& dialog = Form8::Instance();
    // The dialog belongs to the viewer, so its window counts as active while the viewer is: wait
    // for the dialog itself.
    if (!QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; })) {
        qWarning("The find dialog did not become active");
    }
    return dialog;
}

// Replaces the search text by typing it, as a user does, and presses Enter in it.
void TypeAndFind(Form8& dialog, const QString& text)
{
    dialog.Combo1->lineEdit()->selectAll();
    QTest::keyClick(dialog.Combo1, Qt::Key_Delete);
    orvane::testing::TypeText(dialog.Combo1, text);
    QTest::keyClick(dialog.Combo1, Qt::Key_Return);
}

QStringList History(const Form8& dialog)
{
    QStringList items;
    for (int i = 0; i < dialog.Combo1->ListCount(); ++i) {
        items.append(dialog.Combo1->List(i));
    }
    return items;
}

} // namespace

Q_DECLARE_METATYPE(FindSteps)

class FindDialogTest final : public QObject
{
    Q_OBJECT

private slots:
    void successiveFinds_data();
    void successiveFinds();
    void historyTakesEachChangedText();
    void findNextButtonAndCtrlFOpenTheSameSearch();
    void noSolveOnView_data();
    void noSolveOnView();
    void cancelHidesAndKeepsTheSearch();
    void reopensAMinimisedDialog();
    void focusSelectsTheSearchText();
    void keysPressNothing();
    void layout();
    void dialogStepsAsideFromTheMatch_data();
    void dialogStepsAsideFromTheMatch();
};

void FindDialogTest::successiveFinds_data()
{
    QTest::addColumn<QByteArray>("solve");
    QTest::addColumn<FindSteps>("steps");

    QTest::newRow("overlapping matches, then not found twice")
        << QByteArray("aaaa")
        << FindSteps{{"aa", false, false, 0},
                     {"aa", false, false, 1},
                     {"aa", false, false, 2},
                     {"aa", false, false, -1},
                     {"aa", false, false, -1}};
    QTest::newRow("search from start selects the first match each time")
        << QByteArray("abc abc abc")
        << FindSteps{{"abc", false, true, 0},  {"abc", false, true, 0},   {"abc", false, false, 4},
                     {"abc", false, false, 8}, {"abc", false, false, -1}, {"abc", false, true, 0}};
    QTest::newRow("not found leaves the start: a new text searches from the top")
        << QByteArray("one two one")
        << FindSteps{{"one", false, false, 0},
                     {"one", false, false, 8},
                     {"one", false, false, -1},
                     {"two", false, false, 4}};
    // "Fox" after "fox" is a new search from position 1 although case is ignored.
    QTest::newRow("a change of letter case only is a new search")
        << QByteArray("Fox fox FOX")
        << FindSteps{{"fox", false, false, 0}, {"fox", false, false, 4}, {"Fox", false, false, 0},
                     {"Fox", false, false, 4}, {"Fox", false, false, 8}, {"Fox", false, false, -1}};
    QTest::newRow("match case") << QByteArray("Fox fox FOX")
                                << FindSteps{{"FOX", true, false, 8},
                                             {"fox", true, false, 4},
                                             {"fox", true, false, -1},
                                             {"Fox", true, false, 0},
                                             {"Fox", true, false, -1}};
    QTest::newRow("match case off after a miss finds the other cases")
        << QByteArray("Fox fox FOX")
        << FindSteps{{"FOX", true, false, 8},
                     {"FOX", true, false, -1},
                     {"FOX", false, true, 0},
                     {"FOX", false, false, 4}};
    // é and É are one letter in two cases; the positions count one character per byte.
    QTest::newRow("accented letters of the code page")
        << QByteArray("Caf\xE9 CAF\xC9 cafe")
        << FindSteps{{QStringLiteral("CAF\u00C9"), false, false, 0},
                     {QStringLiteral("CAF\u00C9"), false, false, 5},
                     {QStringLiteral("CAF\u00C9"), false, false, -1},
                     {QStringLiteral("caf\u00E9"), true, false, -1},
                     {QStringLiteral("Caf\u00E9"), true, false, 0},
                     {QStringLiteral("Caf\u00E9"), true, false, -1}};
    QTest::newRow("across the lines of the solve") << QByteArray("first line\r\nsecond line\r\nend")
                                                   << FindSteps{{"line\r\nsecond", false, false, 6},
                                                                {"line", false, false, 6},
                                                                {"line", false, false, 19},
                                                                {"END", false, false, 25}};
}

void FindDialogTest::successiveFinds()
{
    QFETCH(QByteArray, solve);
    QFETCH(FindSteps, steps);
    WindowTestScope scope;
    Form3& viewer = ViewSolve(scope, solve.toStdString());
    Form8& dialog = OpenDialog();

    int shownBoxes = 0;
    int selStart = viewer.Text1->SelStart();
    int selLength = viewer.Text1->SelLength();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const FindStep& step = steps[i];
        const QByteArray context =
            "step " + QByteArray::number(i + 1) + " (" + step.text.toUtf8() + ")";
        dialog.Check1->setChecked(step.matchCase);
        dialog.Check2->setChecked(step.fromStart);
        if (step.text.contains(u'\r')) {
            // A CR cannot be typed into the field; set it as text.
            dialog.Combo1->SetText(step.text);
            QTest::keyClick(dialog.Combo1, Qt::Key_Return);
        } else {
            TypeAndFind(dialog, step.text);
        }

        if (step.selStart >= 0) {
            selStart = step.selStart;
            selLength = static_cast<int>(step.text.size());
        } else {
            ++shownBoxes;
            QVERIFY2(!recorder::Shown().isEmpty(), context.constData());
            QCOMPARE(recorder::Shown().back().text, kNotFound);
            QCOMPARE(recorder::Shown().back().buttons, orvane::platform::kButtonsOk);
            QCOMPARE(recorder::Shown().back().caption, QStringLiteral("Orvane '97"));
        }
        QVERIFY2(recorder::Shown().size() == shownBoxes, context.constData());
        QVERIFY2(viewer.Text1->SelStart() == selStart, context.constData());
        QVERIFY2(viewer.Text1->SelLength() == selLength, context.constData());
        if (step.selStart >= 0) {
            QCOMPARE(viewer.Text1->SelText(), viewer.Text1->Text().mid(selStart, selLength));
        }
        // The dialog keeps the focus in its text, match or no match, for the next Find.
        QVERIFY2(dialog.isVisible(), context.constData());
        QVERIFY2(QApplication::activeWindow() == &dialog, context.constData());
        QVERIFY2(QApplication::focusWidget() == dialog.Combo1, context.constData());
    }
}

void FindDialogTest::historyTakesEachChangedText()
{
    WindowTestScope scope;
    ViewSolve(scope, "Fox fox FOX");
    Form8& dialog = OpenDialog();

    // Searched again unchanged: no new entry. Changed, even in letter case only or back to an
    // earlier text: a new entry every time.
    for (const char* text : {"fox", "fox", "Fox", "fox", "fox", "FOX", "Fox"}) {
        TypeAndFind(dialog, QString::fromLatin1(text));
        // The field keeps the text as typed.
        QCOMPARE(dialog.Combo1->Text(), QString::fromLatin1(text));
    }
    QCOMPARE(History(dialog), (QStringList{"fox", "Fox", "fox", "FOX", "Fox"}));

    // Typing the start of an earlier text leaves it as typed: nothing completes it from the
    // history, so "fo" is searched as "fo" and joins the history.
    dialog.Check1->setChecked(true);
    TypeAndFind(dialog, QStringLiteral("fo"));
    QCOMPARE(dialog.Combo1->Text(), QStringLiteral("fo"));
    QCOMPARE(History(dialog).back(), QStringLiteral("fo"));

    // Picking an entry from the history searches for it.
    dialog.Combo1->setCurrentIndex(1);
    QCOMPARE(dialog.Combo1->Text(), QStringLiteral("Fox"));
    QTest::keyClick(dialog.Combo1, Qt::Key_Return);
    QCOMPARE(Form3::Instance().Text1->SelStart(), 0);
    QCOMPARE(Form3::Instance().Text1->SelText(), QStringLiteral("Fox"));
}

void FindDialogTest::findNextButtonAndCtrlFOpenTheSameSearch()
{
    WindowTestScope scope;
    Form3& viewer = ViewSolve(scope, "aaaa");
    QVERIFY(QTest::qWaitForWindowActive(&viewer));

    // Ctrl+F in the solve's text opens the dialog with the focus in its text.
    viewer.Text1->setFocus();
    QTest::keyClick(viewer.Text1->Widget(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Form8::Exists());
    Form8& dialog = Form8::Instance();
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    QCOMPARE(QApplication::focusWidget(), dialog.Combo1);

    TypeAndFind(dialog, QStringLiteral("aa"));
    QCOMPARE(viewer.Text1->SelStart(), 0);
    // Find next is the same Find: it goes on from one character after the match.
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    QCOMPARE(viewer.Text1->SelStart(), 1);
    QCOMPARE(viewer.Text1->SelLength(), 2);
    QCOMPARE(History(dialog), QStringList{"aa"});

    // The viewer's button shows the same dialog again, its search where it was.
    QTest::mouseClick(viewer.Command3, Qt::LeftButton);
    QCOMPARE(&Form8::Instance(), &dialog);
    QTest::keyClick(dialog.Combo1, Qt::Key_Return);
    QCOMPARE(viewer.Text1->SelStart(), 2);
    QVERIFY(recorder::Shown().isEmpty());
}

void FindDialogTest::noSolveOnView_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::newRow("no viewer") << "none";
    QTest::newRow("viewer closed after a solve") << "closed";
    QTest::newRow("viewer hidden") << "hidden";
}

void FindDialogTest::noSolveOnView()
{
    QFETCH(QString, viewer);
    WindowTestScope scope;
    if (viewer != QStringLiteral("none")) {
        Form3& form = ViewSolve(scope, "aaaa");
        if (viewer == QStringLiteral("closed")) {
            QTest::mouseClick(form.Command1, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            form.hide();
        }
    }
    const bool viewerExisted = Form3::Exists();
    Form8& dialog = OpenDialog();

    TypeAndFind(dialog, QStringLiteral("a"));
    dialog.Check2->setChecked(true);
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);

    QCOMPARE(recorder::Shown().size(), 2);
    QCOMPARE(recorder::Shown().front().text, kNotFound);
    QCOMPARE(recorder::Shown().back().text, kNotFound);
    // Searching does not make a viewer of its own.
    QCOMPARE(Form3::Exists(), viewerExisted);
}

void FindDialogTest::cancelHidesAndKeepsTheSearch()
{
    WindowTestScope scope;
    Form3& viewer = ViewSolve(scope, "aaaa");
    Form8& dialog = OpenDialog();
    dialog.Check1->setChecked(true);
    TypeAndFind(dialog, QStringLiteral("aa"));
    TypeAndFind(dialog, QStringLiteral("aa"));
    QCOMPARE(viewer.Text1->SelStart(), 1);

    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(Form8::Exists());
    // The viewer gets the focus back, and still shows the match.
    QTRY_COMPARE(QApplication::activeWindow(), &viewer);
    QCOMPARE(viewer.Text1->SelStart(), 1);

    // Opened again: the same dialog with its history, check boxes and place in the text.
    Form8& again = OpenDialog();
    QCOMPARE(&again, &dialog);
    QCOMPARE(QApplication::focusWidget(), dialog.Combo1);
    QVERIFY(dialog.Check1->isChecked());
    QCOMPARE(History(dialog), QStringList{"aa"});
    QCOMPARE(dialog.Combo1->Text(), QStringLiteral("aa"));
    QTest::keyClick(dialog.Combo1, Qt::Key_Return);
    QCOMPARE(viewer.Text1->SelStart(), 2);

    // Alt+C is Cancel; with the viewer gone, Cancel only hides the dialog.
    viewer.hide();
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!dialog.isVisible());
    QVERIFY(!viewer.isVisible());
}

// The dialog is not in the task bar: minimised, it comes back with the next Ctrl+F.
void FindDialogTest::reopensAMinimisedDialog()
{
    WindowTestScope scope;
    Form3& viewer = ViewSolve(scope, "aaaa");
    Form8& dialog = OpenDialog();
    dialog.setWindowState(Qt::WindowMinimized);

    QTest::keyClick(viewer.Text1->Widget(), Qt::Key_F, Qt::ControlModifier);

    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isMinimized());
}

// The search text is selected whenever the text field takes the focus, other than by a click in
// it: typing after Ctrl+F or after Tab replaces the old search.
void FindDialogTest::focusSelectsTheSearchText()
{
    WindowTestScope scope;
    Form3& viewer = ViewSolve(scope, "the wax");
    Form8& dialog = OpenDialog();
    TypeAndFind(dialog, QStringLiteral("the"));
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    QTRY_COMPARE(QApplication::activeWindow(), &viewer);

    QTest::keyClick(viewer.Text1->Widget(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.Combo1);
    QCOMPARE(dialog.Combo1->lineEdit()->selectedText(), QStringLiteral("the"));
    orvane::testing::TypeText(dialog.Combo1, QStringLiteral("wax"));
    QCOMPARE(dialog.Combo1->Text(), QStringLiteral("wax"));
    QTest::keyClick(dialog.Combo1, Qt::Key_Return);
    QCOMPARE(viewer.Text1->SelStart(), 4);

    // Round the Tab order back to the text.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), dialog.Check2);
    dialog.Combo1->lineEdit()->deselect();
    QTest::keyClick(dialog.Check2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.Combo1);
    QCOMPARE(dialog.Combo1->lineEdit()->selectedText(), QStringLiteral("wax"));
}

void FindDialogTest::keysPressNothing()
{
    WindowTestScope scope;
    Form3& viewer = ViewSolve(scope, "aaaa");
    Form8& dialog = OpenDialog();

    // Enter with an empty text searches for nothing; Esc is no Cancel.
    QTest::keyClick(dialog.Combo1, Qt::Key_Return);
    QTest::keyClick(dialog.Combo1, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QVERIFY(recorder::Shown().isEmpty());
    QCOMPARE(dialog.Combo1->ListCount(), 0);
    QCOMPARE(viewer.Text1->SelLength(), 0);

    // Enter in the text is a Find and nothing else: no button takes it.
    TypeAndFind(dialog, QStringLiteral("aa"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(viewer.Text1->SelStart(), 0);
    QCOMPARE(dialog.Combo1->ListCount(), 1);

    // Esc or Enter on a check box presses nothing either.
    dialog.Check1->setFocus();
    QTest::keyClick(dialog.Check1, Qt::Key_Escape);
    QTest::keyClick(dialog.Check1, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(viewer.Text1->SelStart(), 0);

    // No close box is asked for; a close request from the desktop (a close button the window
    // manager draws anyway, Alt+F4) is Cancel: the dialog is hidden, not destroyed, with its
    // history, and the viewer has the focus again.
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    dialog.windowHandle()->close();
    QVERIFY(!dialog.isVisible());
    QVERIFY(Form8::Exists());
    QCOMPARE(dialog.Combo1->ListCount(), 1);
    QTRY_COMPARE(QApplication::activeWindow(), &viewer);
}

void FindDialogTest::layout()
{
    WindowTestScope scope;
    Form8& dialog = OpenDialog();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Search for text..."));
    QCOMPARE(dialog.windowType(), Qt::Tool);
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.Label1->text(), QStringLiteral("Find text:"));
    QCOMPARE(dialog.Check1->text(), QStringLiteral("&Match case"));
    QCOMPARE(dialog.Check2->text(), QStringLiteral("Search from &start"));
    QCOMPARE(dialog.Command1->text(), QStringLiteral("&Find next"));
    QCOMPARE(dialog.Command2->text(), QStringLiteral("&Cancel"));
    QVERIFY(!dialog.Check1->isChecked());
    QVERIFY(!dialog.Check2->isChecked());
    QVERIFY(dialog.Combo1->Text().isEmpty());
    // Each caption is shown whole.
    for (QCheckBox* check : {dialog.Check1, dialog.Check2}) {
        QVERIFY(check->width() >= check->sizeHint().width());
        QVERIFY(check->geometry().right() < dialog.Command1->x());
    }

    // Tab order: text, Find next, Cancel, Match case, Search from start.
    QCOMPARE(QApplication::focusWidget(), dialog.Combo1);
    const QList<QWidget*> order = {dialog.Command1, dialog.Command2, dialog.Check1, dialog.Check2,
                                   dialog.Combo1};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Alt+M and Alt+S set the check boxes (each with the short animation of an access key).
    QTest::keyClick(&dialog, Qt::Key_M, Qt::AltModifier);
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(dialog.Check1->isChecked() && dialog.Check2->isChecked());
}

void FindDialogTest::dialogStepsAsideFromTheMatch_data()
{
    // Where the dialog is put before the Find, as a fraction of the way down the viewer's text;
    // the match lies under it in every row.
    QTest::addColumn<int>("line");
    QTest::addColumn<double>("dialogAt");
    QTest::newRow("match near the top: the dialog goes below it") << 2 << 0.0;
    QTest::newRow("match near the bottom: the dialog goes above it") << 14 << 0.55;
}

void FindDialogTest::dialogStepsAsideFromTheMatch()
{
    QFETCH(int, line);
    QFETCH(double, dialogAt);
    WindowTestScope scope;
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += (i == line ? "Use the hourglass here." : "Walk on.") + std::string("\r\n");
    }
    Form3& viewer = ViewSolve(scope, text + "The end.");
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    Form8& dialog = OpenDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The dialog over the line the match is on.
    const QWidget* shown = viewer.Text1->viewport();
    const QPoint lineStart =
        shown->mapToGlobal(QPoint(0, static_cast<int>(dialogAt * shown->height()) + 4));
    dialog.move(lineStart.x() + 10, lineStart.y());
    QTRY_COMPARE(dialog.pos(), QPoint(lineStart.x() + 10, lineStart.y()));

    TypeAndFind(dialog, QStringLiteral("hourglass"));
    QCOMPARE(viewer.Text1->SelText(), QStringLiteral("hourglass"));
    const QRect match = viewer.Text1->SelectionScreenRect();
    QVERIFY(match.isValid());
    QTRY_VERIFY2(!dialog.frameGeometry().intersects(match),
                 qPrintable(QStringLiteral("dialog %1,%2 %3x%4, match %5,%6 %7x%8")
                                .arg(dialog.frameGeometry().x())
                                .arg(dialog.frameGeometry().y())
                                .arg(dialog.width())
                                .arg(dialog.height())
                                .arg(match.x())
                                .arg(match.y())
                                .arg(match.width())
                                .arg(match.height())));
    QVERIFY(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
    // It keeps the focus for the next Find.
    QCOMPARE(QApplication::activeWindow(), &dialog);
}

QTEST_MAIN(FindDialogTest)
#include "find_dialog_test.moc"

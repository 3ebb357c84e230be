// The solve viewer: its layout and settings, closing it (Esc, Cancel, close box) and getting a
// fresh one, solves longer than its text box holds, and its bar during a load.

#include "database/solve_loader.h"
#include "platform/text_box.h"
#include "window_test_support.h"
#include "windows/solve_viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using orvane::database::CollectionId;
using orvane::testing::BlankFilled;
using orvane::testing::WindowTestScope;
using orvane::windows::Form3;

namespace
{

void LetDeletionsHappen()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class SolveViewerTest final : public QObject
{
    Q_OBJECT

private slots:
    void freshViewerLayout();
    void closingDestroysTheViewer_data();
    void closingDestroysTheViewer();
    void solveLongerThanTheTextBoxIsShortened_data();
    void solveLongerThanTheTextBoxIsShortened();
    void titleNotInTheCollectionShowsNoText();
    void loadMovesTheBarOnceAFrameAtMost();
};

void SolveViewerTest::freshViewerLayout()
{
    WindowTestScope scope;
    Form3& viewer = Form3::Instance();
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));

    QCOMPARE(viewer.windowTitle(), QStringLiteral("Viewing Solve..."));
    QVERIFY(viewer.Text1->Text().isEmpty());
    QVERIFY(viewer.Text1->isReadOnly());
    QCOMPARE(viewer.Text1->lineWrapMode(), QPlainTextEdit::NoWrap);
    // One width for every character, the narrowest and the widest, accented and box-drawing.
    const QFontMetricsF metrics(viewer.Text1->font());
    for (const QString& text : {QStringLiteral("WWWW"), QStringLiteral("\u00e9\u00e9\u00e9\u00e9"),
                                QStringLiteral("\u2500\u2502\u2554\u2588")}) {
        QCOMPARE(metrics.horizontalAdvance(text),
                 metrics.horizontalAdvance(QStringLiteral("iiii")));
    }
    QCOMPARE(viewer.Command2->text(), QStringLiteral("&Print Solve"));
    QCOMPARE(viewer.Command3->text(), QStringLiteral("&Search for text"));
    QCOMPARE(viewer.Command1->text(), QStringLiteral("&Cancel"));
    // Buttons on screen left to right: Print, Search, Cancel.
    QVERIFY(viewer.Command2->x() < viewer.Command3->x());
    QVERIFY(viewer.Command3->x() < viewer.Command1->x());
    // The progress bar is shown and lies over the status line, which it hides.
    QVERIFY(viewer.ProgressBar1->isVisible());
    QVERIFY(viewer.ProgressBar1->geometry().contains(viewer.Label1->geometry()));
    QCOMPARE(viewer.childAt(viewer.Label1->mapTo(&viewer, viewer.Label1->rect().center())),
             viewer.ProgressBar1);
    // No minimise or maximise button; a fixed size.
    QVERIFY(!viewer.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!viewer.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(viewer.minimumSize(), viewer.maximumSize());

    // Tab order: Text1, Cancel, Print, Search for text.
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    QTRY_COMPARE(QApplication::focusWidget(), viewer.Text1->Widget());
    const QList<QPushButton*> order = {viewer.Command1, viewer.Command2, viewer.Command3};
    for (QPushButton* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void SolveViewerTest::closingDestroysTheViewer_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc in the text") << "Esc";
    QTest::newRow("Cancel button") << "Cancel";
    QTest::newRow("close box") << "close box";
}

void SolveViewerTest::closingDestroysTheViewer()
{
    QFETCH(QString, how);
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
    orvane::windows::OpenTitle(QStringLiteral("Alpha"), CollectionId::AtoK);
    QPointer<Form3> first = &Form3::Instance();
    QVERIFY(QTest::qWaitForWindowActive(first));
    first->Text1->setFocus();
    QCOMPARE(first->Text1->Text(), QStringLiteral("Solve of Alpha"));

    if (how == QStringLiteral("Esc")) {
        QTest::keyClick(first->Text1->Widget(), Qt::Key_Escape);
    } else if (how == QStringLiteral("Cancel")) {
        QTest::mouseClick(first->Command1, Qt::LeftButton);
    } else {
        first->windowHandle()->close();
    }
    LetDeletionsHappen();

    QVERIFY(first.isNull());
    QVERIFY(!Form3::Exists());
    // The next reference makes a fresh viewer with its initial caption, text and bar.
    Form3& second = Form3::Instance();
    QCOMPARE(second.windowTitle(), QStringLiteral("Viewing Solve..."));
    QVERIFY(second.Text1->Text().isEmpty());
    QCOMPARE(second.ProgressBar1->value(), 0);
    QVERIFY(second.Label1->text().isEmpty());
}

void SolveViewerTest::solveLongerThanTheTextBoxIsShortened_data()
{
    // A text box that holds `capacity` characters takes the first L - 1000 k of them, for the
    // smallest k it accepts, followed by the note.
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("cuts");
    QTest::newRow("one cut") << 1800 << 1;
    QTest::newRow("two cuts") << 1200 << 2;
}

void SolveViewerTest::solveLongerThanTheTextBoxIsShortened()
{
    QFETCH(int, capacity);
    QFETCH(int, cuts);
    WindowTestScope scope;
    std::string text;
    for (int line = 0; text.size() < 2600; ++line) {
        text += "Line " + std::to_string(line) + " of a long solve\r\n";
    }
    text += "The end.";
    scope.Database().AddSolve(CollectionId::LtoZ, "Long", BlankFilled(text));
    Form3& viewer = Form3::Instance();
    viewer.Text1->SetCapacity(capacity);

    QVERIFY(viewer.LoadTitle(QStringLiteral("Long"), CollectionId::LtoZ));

    const auto total = static_cast<std::int64_t>(text.size());
    const std::int64_t loaded = total - std::int64_t{1000} * cuts;
    QVERIFY(loaded + 1000 > capacity && loaded + 100 < capacity);
    QCOMPARE(viewer.Text1->Text(),
             QString::fromStdString(text.substr(0, std::size_t(loaded)) + "\r\n" +
                                    orvane::database::LoadErrorNote(loaded, total)));
}

// A title the index no longer holds (it changed while the program ran) is opened over another
// solve: the viewer shows no text under the new caption, never the other solve's text.
void SolveViewerTest::titleNotInTheCollectionShowsNoText()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
    orvane::windows::OpenTitle(QStringLiteral("Alpha"), CollectionId::AtoK);
    Form3& viewer = Form3::Instance();
    QCOMPARE(viewer.Text1->Text(), QStringLiteral("Solve of Alpha"));

    // Letter case matters: "alpha" is another title, which the index does not hold.
    orvane::windows::OpenTitle(QStringLiteral("alpha"), CollectionId::AtoK);

    QCOMPARE(viewer.windowTitle(), QStringLiteral("alpha"));
    QCOMPARE(viewer.Text1->Text(), QString());
    QVERIFY(viewer.ProgressBar1->isVisible());
}

// A load gives the bar, and through it a screen reader, no more values than the screen could show:
// at most one a frame, and the last one when the load is over.
void SolveViewerTest::loadMovesTheBarOnceAFrameAtMost()
{
    constexpr qint64 kFrameMilliseconds = 16;
    WindowTestScope scope;
    // The most blocks an index line can count: the bar passes nearly every value from 0 to 100.
    std::string text;
    for (int line = 0; text.size() < 98 * 1024 + 512; ++line) {
        text += "Step " + std::to_string(line) + " of a long walk through the caves\r\n";
    }
    scope.Database().AddSolve(CollectionId::AtoK, "Caves", BlankFilled(text));
    Form3& viewer = Form3::Instance();
    QSignalSpy values(viewer.ProgressBar1, &QProgressBar::valueChanged);
    QElapsedTimer load;
    load.start();

    QVERIFY(viewer.LoadTitle(QStringLiteral("Caves"), CollectionId::AtoK));

    const qint64 frames = load.elapsed() / kFrameMilliseconds;
    QVERIFY2(values.count() <= frames + 2,
             qPrintable(QStringLiteral("%1 values in %2 frames").arg(values.count()).arg(frames)));
    QCOMPARE(viewer.ProgressBar1->value(), 100);
}

QTEST_MAIN(SolveViewerTest)
#include "solve_viewer_test.moc"

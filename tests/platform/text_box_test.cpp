/*
 * Tests the read-only TextBox through the QPlainTextEdit it shows. Text goes in by SetText and is
 * read back through Text, SelStart, SelLength and SelText, while the editor's document, cursor,
 * scroll bars and drawn pixels are checked to agree with what the box reports. Box positions count
 * every character of the text, with CR LF as two, while the editor shows each line end as one
 * block break. Keys are checked both through the OnKeyPress callback and through a parent window
 * that receives the keys the box lets through. Compile-time concepts check that the box offers
 * none of the editor's own ways of changing its text.
 */
#include "platform/text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <type_traits>

using namespace orvane::platform;
using namespace Qt::StringLiterals;

namespace
{

// A window that notes the keys its controls let through.
class KeyWatchingWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyWatchingWindow)
public:
    // The box's widget is a child of this window, so the key events it leaves unaccepted travel up
    // to this window's keyPressEvent.
    KeyWatchingWindow() : box(new TextBox(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(box->Widget());
    }
    TextBox* box;
    QList<int> keysReceived;

protected:
    // Records every key that reaches the window; escGoesOnToTheWindow expects Escape here, but not
    // the Down the editor consumes.
    void keyPressEvent(QKeyEvent* event) override { keysReceived.append(event->key()); }
};

// The editor under the box, as it is shown on the screen and read by screen readers.
QPlainTextEdit& Editor(TextBox& box)
{
    // Relies on the box's widget being a QPlainTextEdit, since qobject_cast yields null for any
    // other widget.
    return *qobject_cast<QPlainTextEdit*>(box.Widget());
}

QString NumberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i) {
        text += u"Line "_s + QString::number(i) + u"\r\n"_s;
    }
    return text;
}

// The text goes in through SetText alone: none of the editor's own ways of changing the text can
// be called on the box, nor can the box be handed on as the editor. Each check holds of the
// editor itself, so none of them could pass by being wrong.
template <class Box>
concept SetsPlainText = requires(Box& box)
{
    box.setPlainText(QString());
};
template <class Box>
concept Clears = requires(Box& box)
{
    box.clear();
};
template <class Box>
concept AppendsText = requires(Box& box)
{
    box.appendPlainText(QString());
};
template <class Box>
concept InsertsText = requires(Box& box)
{
    box.insertPlainText(QString());
};
template <class Box>
concept GivesItsCursor = requires(Box& box)
{
    box.textCursor();
};
template <class Box>
concept GivesItsDocument = requires(Box& box)
{
    box.document();
};
template <class Box>
concept TakesADocument = requires(Box& box)
{
    box.setDocument(nullptr);
};
template <class Box>
concept BecomesWritable = requires(Box& box)
{
    box.setReadOnly(false);
};
template <class Box>
concept PassesAsTheEditor = std::is_convertible_v<Box*, QPlainTextEdit*>;
template <class Box>
concept EditableFromOutside = SetsPlainText<Box> || Clears<Box> || AppendsText<Box> ||
    InsertsText<Box> || GivesItsCursor<Box> || GivesItsDocument<Box> || TakesADocument<Box> ||
    BecomesWritable<Box> || PassesAsTheEditor<Box>;
static_assert(!EditableFromOutside<TextBox>);
static_assert(SetsPlainText<QPlainTextEdit> && Clears<QPlainTextEdit> &&
              AppendsText<QPlainTextEdit> && InsertsText<QPlainTextEdit> &&
              GivesItsCursor<QPlainTextEdit> && GivesItsDocument<QPlainTextEdit> &&
              TakesADocument<QPlainTextEdit> && BecomesWritable<QPlainTextEdit> &&
              PassesAsTheEditor<QPlainTextEdit>);

} // namespace

class TextBoxTest final : public QObject
{
    Q_OBJECT

private slots:
    void setTextRefusesMoreThanTheCapacity_data();
    void setTextRefusesMoreThanTheCapacity();
    void textComesBackAsSetWithOneShownLinePerLineEnd();
    void selectionCountsEveryCharacterOfTheText_data();
    void selectionCountsEveryCharacterOfTheText();
    void selectionOutsideTheTextIsClamped();
    void carriageReturnAloneBreaksTheLineInItsPlace();
    void keyboardSelectionIsReadBack();
    void setSelectionScrollsTheMatchIntoView();
    void copyGivesTheSelectedTextWithTheDesktopsLineEnds();
    void isReadOnly();
    void ctrlFFiresKeyPressSix();
    void escGoesOnToTheWindow();
    void selectionStaysShownWithoutTheFocus();
    void longLinesAreNotWrapped();
};

// The capacity counts the characters of the text as given, with CR LF as two: "12\r\n3" is 5 and
// fits in 5, while "1234\r\n" is 6 and is refused; the last row checks that a capacity of 0 still
// takes empty text.
void TextBoxTest::setTextRefusesMoreThanTheCapacity_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("shorter") << 5 << u"1234"_s << true;
    QTest::newRow("exactly full") << 5 << u"12345"_s << true;
    QTest::newRow("one over") << 5 << u"123456"_s << false;
    QTest::newRow("line ends count") << 5 << u"12\r\n3"_s << true;
    QTest::newRow("line end filling it") << 5 << u"123\r\n"_s << true;
    QTest::newRow("line end past the capacity") << 5 << u"1234\r\n"_s << false;
    QTest::newRow("empty") << 0 << QString() << true;
}

void TextBoxTest::setTextRefusesMoreThanTheCapacity()
{
    QFETCH(int, capacity);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    TextBox box;
    QPlainTextEdit& editor = Editor(box);
    // The starting text is set before the capacity and cut to it ("old" shrinks to empty for 0),
    // so it always fits, and a refused SetText has a known text to leave in place.
    QVERIFY(box.SetText(u"old"_s.left(capacity)));
    const QString before = box.Text();
    box.SetCapacity(capacity);
    QCOMPARE(box.SetText(text), accepted);
    QCOMPARE(box.Text(), accepted ? text : before);
    // What is shown is the text kept, each line end shown as one break.
    QCOMPARE(editor.document()->toPlainText(), QString(box.Text()).replace(u"\r\n"_s, u"\n"_s));
}

void TextBoxTest::textComesBackAsSetWithOneShownLinePerLineEnd()
{
    TextBox box;
    QPlainTextEdit& editor = Editor(box);
    const QString text = u"First line\r\nSecond line\r\n\r\nFourth\tline"_s;
    QVERIFY(box.SetText(text));
    QCOMPARE(box.Text(), text);
    // Four blocks, because each of the three CR LF pairs makes exactly one break.
    QCOMPARE(editor.document()->blockCount(), 4);
    // The empty line shows nothing.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Block 2 is the empty line between two CR LF pairs; its first layout line having zero width
    // shows that no glyph is drawn for the line end.
    QCOMPARE(editor.document()->findBlockByNumber(2).layout()->lineAt(0).naturalTextWidth(), 0.0);
}

// Offsets count CR LF as two: "cd" starts at 4 (a, b, CR, LF) and "ef" at 8, and start 10 with
// length 0 is the very end of the 10-character text.
void TextBoxTest::selectionCountsEveryCharacterOfTheText_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("selected");
    // "ab" CR LF "cd" CR LF "ef"
    QTest::newRow("first line") << 0 << 2 << u"ab"_s;
    QTest::newRow("second line") << 4 << 2 << u"cd"_s;
    QTest::newRow("third line") << 8 << 2 << u"ef"_s;
    QTest::newRow("across a line end") << 1 << 4 << u"b\r\nc"_s;
    QTest::newRow("empty at the end") << 10 << 0 << QString();
}

void TextBoxTest::selectionCountsEveryCharacterOfTheText()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, selected);
    TextBox box;
    QPlainTextEdit& editor = Editor(box);
    QVERIFY(box.SetText(u"ab\r\ncd\r\nef"_s));
    box.SetSelection(start, length);
    QCOMPARE(box.SelStart(), start);
    QCOMPARE(box.SelLength(), length);
    QCOMPARE(box.SelText(), selected);
    // On the screen the selection covers the same characters, each line end shown as one break.
    QCOMPARE(editor.textCursor().selectedText(),
             QString(selected).replace(u"\r\n"_s, QString(QChar::ParagraphSeparator)));
}

// For "abcdef" (length 6): start 4 with length 10 keeps 2 characters; start 20 clamps to 6 with
// length 0; start -3 becomes 0, and the length 2 is kept rather than shortened by the 3 positions
// cut off.
void TextBoxTest::selectionOutsideTheTextIsClamped()
{
    TextBox box;
    QVERIFY(box.SetText(u"abcdef"_s));
    box.SetSelection(4, 10);
    QCOMPARE(box.SelStart(), 4);
    QCOMPARE(box.SelLength(), 2);
    box.SetSelection(20, 1);
    QCOMPARE(box.SelStart(), 6);
    QCOMPARE(box.SelLength(), 0);
    box.SetSelection(-3, 2);
    QCOMPARE(box.SelStart(), 0);
    QCOMPARE(box.SelLength(), 2);
}

// A CR without its LF is shown as a line end of its own, and positions after it still count every
// character of the text.
void TextBoxTest::carriageReturnAloneBreaksTheLineInItsPlace()
{
    TextBox box;
    QPlainTextEdit& editor = Editor(box);
    // A lone CR, a CR LF and a lone LF each break the line, giving 4 blocks, the last one empty;
    // in the box's counting "cd" starts at 3 (a, b, CR) and "ef" at 7 (after c, d, CR, LF).
    const QString text = u"ab\rcd\r\nef\n"_s;
    QVERIFY(box.SetText(text));
    QCOMPARE(box.Text(), text);
    QCOMPARE(editor.document()->blockCount(), 4);
    QCOMPARE(editor.toPlainText(), u"ab\ncd\nef\n"_s);
    for (const auto& [start, selected] : {std::pair{3, u"cd"_s}, std::pair{7, u"ef"_s}}) {
        box.SetSelection(start, 2);
        QCOMPARE(box.SelStart(), start);
        QCOMPARE(box.SelLength(), 2);
        QCOMPARE(box.SelText(), selected);
    }
}

void TextBoxTest::keyboardSelectionIsReadBack()
{
    TextBox box;
    QPlainTextEdit& editor = Editor(box);
    QVERIFY(box.SetText(u"ab\r\ncd"_s));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    box.SetSelection(0, 0);
    // Down moves the cursor to the start of the second block, which the editor counts as 3 but the
    // box must report as 4, because the CR LF before it is two characters.
    QTest::keyClick(&editor, Qt::Key_Down);
    QCOMPARE(box.SelStart(), 4);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(box.SelStart(), 4);
    QCOMPARE(box.SelLength(), 1);
    QCOMPARE(box.SelText(), u"c"_s);
}

void TextBoxTest::setSelectionScrollsTheMatchIntoView()
{
    TextBox box;
    QPlainTextEdit& editor = Editor(box);
    editor.resize(300, 150);
    QVERIFY(box.SetText(NumberedLines(1000)));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(editor.verticalScrollBar()->value(), 0);

    const qsizetype start = box.Text().indexOf(u"Line 700\r\n"_s);
    box.SetSelection(static_cast<int>(start), 8);
    QCOMPARE(box.SelText(), u"Line 700"_s);
    const QRect shown = editor.viewport()->rect();
    QVERIFY(editor.verticalScrollBar()->value() > 0);
    // The view must have scrolled, and the cursor, which sits at the end of the selection, must
    // lie inside the viewport.
    QVERIFY(shown.contains(editor.cursorRect().center()));
}

// The clipboard gets the desktop's line ends (a CR standing alone is text and stays); the box's
// own text keeps its CR LF.
void TextBoxTest::copyGivesTheSelectedTextWithTheDesktopsLineEnds()
{
    TextBox box;
    QVERIFY(box.SetText(u"ab\r\ncd\r\n\r\ne\rf"_s));
    // The text has 13 characters, so start 1 with length 12 selects everything after the "a",
    // including the lone CR before "f".
    box.SetSelection(1, 12);
    box.copy();
    QCOMPARE(QApplication::clipboard()->text(), u"b\ncd\n\ne\rf"_s);
    QCOMPARE(box.SelText(), u"b\r\ncd\r\n\r\ne\rf"_s);
    QCOMPARE(box.Text(), u"ab\r\ncd\r\n\r\ne\rf"_s);
}

void TextBoxTest::isReadOnly()
{
    TextBox box;
    QPlainTextEdit& editor = Editor(box);
    QVERIFY(box.SetText(u"fixed"_s));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Typing, Backspace and Delete all go to the shown editor; neither the box's text nor the
    // editor's document may change.
    QTest::keyClicks(&editor, u"typed"_s);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_Delete);
    QCOMPARE(box.Text(), u"fixed"_s);
    QCOMPARE(editor.document()->toPlainText(), u"fixed"_s);
}

void TextBoxTest::ctrlFFiresKeyPressSix()
{
    TextBox box;
    QPlainTextEdit& editor = Editor(box);
    QVERIFY(box.SetText(u"some text"_s));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QList<int> keys;
    // The callback is given 6 for Ctrl+F and the character code for 'q', while Right is not
    // reported at all, hence two entries.
    box.OnKeyPress([&keys](int code) { keys.append(code); });
    QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_Right);
    QTest::keyClick(&editor, 'q');
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys[0], 6);
    QCOMPARE(keys[1], int('q'));
}

void TextBoxTest::escGoesOnToTheWindow()
{
    KeyWatchingWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The editor handles Down itself, so only Escape, which it leaves unaccepted, reaches the
    // window's list.
    window.box->setFocus();
    QTest::keyClick(window.box->Widget(), Qt::Key_Escape);
    QTest::keyClick(window.box->Widget(), Qt::Key_Down);
    QCOMPARE(window.keysReceived, QList<int>{Qt::Key_Escape});
}

void TextBoxTest::selectionStaysShownWithoutTheFocus()
{
    // A desktop that greys out the selections of inactive windows.
    const QPalette desktop = QApplication::palette();
    // The inactive highlight is made light grey so that a selection drawn with the desktop's
    // inactive colours would not match the active highlight checked below.
    QPalette greying = desktop;
    greying.setColor(QPalette::Inactive, QPalette::Highlight, Qt::lightGray);
    greying.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    QApplication::setPalette(greying);
    // The guard puts the desktop palette back even when a QVERIFY or QCOMPARE below returns early,
    // so later tests see the usual colours.
    const auto restore = qScopeGuard([&desktop] { QApplication::setPalette(desktop); });

    TextBox box;
    QPlainTextEdit& editor = Editor(box);
    // The text is all spaces, so no glyph pixel breaks the highlight along the measured row.
    QVERIFY(box.SetText(QString(40, u' ')));
    editor.resize(300, 100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    box.SetSelection(0, 20);

    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // Activating another window makes the editor's window inactive, the state in which a desktop
    // would draw the selection in its inactive colours.
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(!editor.isActiveWindow());

    // The expected colour is the active highlight from the box's palette, so the selection has to
    // keep that colour while the window is inactive.
    const QColor highlight = box.palette().color(QPalette::Active, QPalette::Highlight);
    const QImage shown = editor.viewport()->grab().toImage();
    // Spans from the cursor rectangle at offset 0 to the one at the selection's end, covering the
    // 20 selected spaces.
    const QRect selection = editor.cursorRect(editor.textCursor())
                                .united(editor.cursorRect(QTextCursor(editor.document())));
    int highlighted = 0;
    for (int x = selection.left(); x <= selection.right(); ++x) {
        if (shown.pixelColor(x, selection.center().y()) == highlight) {
            ++highlighted;
        }
    }
    // Up to two pixels of the row may differ from the highlight colour and the check still passes.
    QVERIFY2(highlighted >= selection.width() - 2, "the selection is not drawn in the highlight");
}

void TextBoxTest::longLinesAreNotWrapped()
{
    TextBox box;
    QPlainTextEdit& editor = Editor(box);
    editor.resize(200, 100);
    // A 500-character line in a 200-pixel-wide editor has to stay one layout line and be reached
    // by horizontal scrolling instead.
    QVERIFY(box.SetText(QString(500, u'x') + u"\r\nshort"_s));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(editor.document()->firstBlock().layout()->lineCount(), 1);
    QVERIFY(editor.horizontalScrollBar()->maximum() > 0);
    QVERIFY(editor.horizontalScrollBar()->isVisible());
    QVERIFY(editor.verticalScrollBar()->isVisible());
}

QTEST_MAIN(TextBoxTest)
#include "text_box_test.moc"

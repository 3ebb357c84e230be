#include "platform/text_box.h"

#include "platform/key_codes.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <memory>

namespace orvane::platform
{

namespace
{

// Lines end with CR LF, and positions in the text count both characters. The document holds the
// text as it is read on the screen: each line broken once, at its LF, without the CR before it.
// A CR standing alone breaks the line in its own place.
QString DocumentText(const QString& text, std::vector<int>& lineEndCarriageReturns)
{
    lineEndCarriageReturns.clear();
    QString shown;
    shown.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u"\r\n"); at >= 0; at = text.indexOf(u"\r\n", from)) {
        lineEndCarriageReturns.push_back(static_cast<int>(at));
        shown.append(QStringView(text).sliced(from, at - from));
        from = at + 1;
    }
    shown.append(QStringView(text).sliced(from));
    return shown;
}

} // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);

    // A selection made while another window is active (the find dialog's match) stays shown.
    QPalette shown = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        shown.setBrush(QPalette::Inactive, role, shown.brush(QPalette::Active, role));
    }
    setPalette(shown);
}

QString TextBox::Text() const
{
    return text_;
}

bool TextBox::SetText(const QString& text)
{
    if (text.size() > capacity_)
        return false;
    text_ = text;
    setCenterOnScroll(false);
    setPlainText(DocumentText(text_, lineEndCarriageReturns_));
    return true;
}

int TextBox::SelStart() const
{
    return TextPosition(textCursor().selectionStart());
}

int TextBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return TextPosition(cursor.selectionEnd()) - TextPosition(cursor.selectionStart());
}

// A place in the document is the place in the text less the line ends' CRs before it; a place
// between a CR and its LF is the place before the line break.
int TextBox::DocumentPosition(int textPosition) const
{
    const auto before = std::lower_bound(lineEndCarriageReturns_.begin(),
                                         lineEndCarriageReturns_.end(), textPosition) -
                        lineEndCarriageReturns_.begin();
    return textPosition - static_cast<int>(before);
}

// The line ends' CRs before a place in the document are those whose own place there comes before
// it; the place before a line break is the place before its CR.
int TextBox::TextPosition(int documentPosition) const
{
    std::size_t low = 0;
    std::size_t high = lineEndCarriageReturns_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (lineEndCarriageReturns_[middle] - static_cast<int>(middle) < documentPosition) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return documentPosition + static_cast<int>(low);
}

QString TextBox::SelText() const
{
    return text_.mid(SelStart(), SelLength());
}

void TextBox::SetSelection(int start, int length)
{
    const int size = static_cast<int>(text_.size());
    const int from = std::clamp(start, 0, size);
    const int to = std::clamp(from + std::max(length, 0), from, size);
    QTextCursor cursor(document());
    cursor.setPosition(DocumentPosition(from));
    cursor.setPosition(DocumentPosition(to), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QRect TextBox::SelectionScreenRect() const
{
    QTextCursor start = textCursor();
    start.setPosition(textCursor().selectionStart());
    QTextCursor end = textCursor();
    end.setPosition(textCursor().selectionEnd());
    QRect shown = cursorRect(start).united(cursorRect(end));
    if (cursorRect(start).top() != cursorRect(end).top()) {
        shown.setLeft(0);
        shown.setRight(viewport()->width() - 1);
    }
    return {viewport()->mapToGlobal(shown.topLeft()), shown.size()};
}

// The clipboard takes the desktop's line ends: each CR LF of the selection goes as LF alone, as the
// box shows it, so that it pastes without stray CRs. A CR standing alone stays.
int TextBox::SelectionLine() const
{
    QTextCursor start = textCursor();
    start.setPosition(textCursor().selectionStart());
    return start.blockNumber();
}

int TextBox::FirstShownLine() const
{
    return verticalScrollBar()->value();
}

// The text is not wrapped, so the vertical scroll bar counts lines, each one line spacing high.
// Scrolled to N, the text shows its line N first; a line can be put on the shown row R by
// scrolling to its number less R, which takes it past the text's end when it lies on the last
// page: the box is then set to scroll on past the end (as it does to centre a line), which lets
// the scroll bar reach the last line.
bool TextBox::ScrollSelectionClearOf(int coveredTop, int coveredBottom)
{
    const QTextBlock first = firstVisibleBlock();
    if (!first.isValid())
        return false;
    const QRectF shownFirst = blockBoundingGeometry(first).translated(contentOffset());
    const int spacing = qRound(shownFirst.height());
    const int top = qRound(shownFirst.top());
    if (spacing <= 0)
        return false;
    const int rows = std::max(0, (viewport()->height() - top) / spacing);
    const int line = SelectionLine();
    const auto clear = [&](int row) {
        const int rowTop = top + row * spacing;
        return rowTop + spacing - 1 < coveredTop || rowTop > coveredBottom;
    };
    // The first row shown when it is clear; else the first clear row under the covered ones. A
    // line near the start of the text can only be shown as far down as its own number.
    int row = 0;
    while (row < rows && !clear(row))
        ++row;
    if (row >= rows || row > line)
        return false;
    QScrollBar* const bar = verticalScrollBar();
    const int before = bar->value();
    if (line - row > bar->maximum())
        setCenterOnScroll(true);
    bar->setValue(line - row);
    if (bar->value() == line - row)
        return true;
    bar->setValue(before);
    return false;
}

QMimeData* TextBox::createMimeDataFromSelection() const
{
    auto mime = std::make_unique<QMimeData>();
    QString copied = SelText();
    copied.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mime->setText(copied);
    return mime.release(); // the caller takes it
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    const int code = KeyPressCode(event);
    const QPointer<QObject> alive(this);
    // A copy is called: the handler may replace itself.
    if (const auto handler = keyPress_; code != 0 && handler)
        handler(code);
    if (alive.isNull())
        return;
    // Esc goes on to the window, whose Cancel button answers it.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace orvane::platform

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

// Lines end with CR LF, and positions in the text count both characters. The document breaks the
// line at the LF and carries an invisible zero-width character in place of each CR, so that
// every position in the document is the same position in the text.
constexpr char16_t kShownCarriageReturn = u'\u200B';

QString DocumentText(const QString& text)
{
    QString shown = text;
    shown.replace(u'\r', QChar(kShownCarriageReturn));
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
    setPlainText(DocumentText(text_));
    return true;
}

int TextBox::SelStart() const
{
    return textCursor().selectionStart();
}

int TextBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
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
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* TextBox::createMimeDataFromSelection() const
{
    auto data = std::make_unique<QMimeData>();
    data->setText(SelText());
    return data.release(); // the caller takes it
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    const int code = KeyPressCode(event);
    QPointer<TextBox> alive(this);
    if (code != 0)
        emit KeyPress(code);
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

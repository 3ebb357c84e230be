#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <utility>
#include <vector>

namespace orvane::platform
{

// A read-only multi-line text box with a capacity: SetText refuses a text longer than it holds.
// No word wrap, both scroll bars, and the selection stays shown while another window has the
// focus. The KeyPress handler gets each typed character's code (6 for Ctrl+F); Esc goes on to the
// window. Text gives back the text exactly as set, CR LF line ends included, and selection
// positions count every character of it. What is shown, and read out to screen readers, is the
// text with each line ended by its LF alone, without the CR before it; so is a copy of the
// selection on the clipboard.
//
// The text goes in through SetText alone: the editor underneath is a private base, so nothing can
// put text into it past the kept text and the capacity (setPlainText, clear, a text cursor or the
// document). What callers need of the widget is named below; Widget() is the control itself, to
// place it, name it, give it the focus and tie it to other widgets.
class TextBox final : private QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextBox)
public:
    // Well above the largest solve (99 blocks of 1024 characters) and its error note.
    static constexpr int kDefaultCapacity = 1 << 20;

    explicit TextBox(QWidget* parent = nullptr);

    int Capacity() const { return capacity_; }
    void SetCapacity(int characters) { capacity_ = characters; }

    QString Text() const;
    // False, with the text unchanged, when `text` is longer than the capacity.
    bool SetText(const QString& text);

    int SelStart() const;
    int SelLength() const;
    QString SelText() const;
    // Selects `length` characters from `start` (counted from 0) and scrolls them into view.
    void SetSelection(int start, int length);
    // Where the selection is shown, in screen coordinates: the lines it spans, from its first
    // character to its last on one line, across the visible text where it spans several.
    QRect SelectionScreenRect() const;
    // Scrolls the text so that the line the selection starts on is shown clear of the rows from
    // `coveredTop` to `coveredBottom` (pixels of the shown text, from its top; a window lies over
    // them): on the first line shown where that is clear, else on the first clear line under the
    // covered rows. The text may scroll past its end for it, so that a line of the last page can
    // be the first one shown too; it may do so until its text is replaced. False, with the text
    // scrolled as it was, when no line shown is clear or the line cannot be brought to one.
    bool ScrollSelectionClearOf(int coveredTop, int coveredBottom);
    // The first line shown, counted from 0.
    int FirstShownLine() const;
    // The line the selection starts on, counted from 0.
    int SelectionLine() const;

    QWidget* Widget() { return this; }
    const QWidget* Widget() const { return this; }

    // The KeyPress handler: called with each typed character's code, before the box acts on the
    // key. It may destroy the box, which then does nothing more with the key.
    void OnKeyPress(std::function<void(int code)> handler) { keyPress_ = std::move(handler); }

    using QAbstractScrollArea::viewport;
    using QPlainTextEdit::copy;
    using QPlainTextEdit::isReadOnly;
    using QPlainTextEdit::lineWrapMode;
    using QWidget::font;
    using QWidget::palette;
    using QWidget::setFocus;
    using QWidget::setFont;
    using QWidget::setPalette;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Copies the selected text as it stands in Text.
    QMimeData* createMimeDataFromSelection() const override;

private:
    int DocumentPosition(int textPosition) const;
    int TextPosition(int documentPosition) const;

    QString text_;
    // The places in the text of the CRs of CR LF line ends, which the document leaves out.
    std::vector<int> lineEndCarriageReturns_;
    int capacity_ = kDefaultCapacity;
    std::function<void(int code)> keyPress_;
};

} // namespace orvane::platform

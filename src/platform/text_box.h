#pragma once

#include <QPlainTextEdit>
#include <vector>

namespace orvane::platform
{

// A read-only multi-line text box with a capacity: SetText refuses a text longer than it holds.
// No word wrap, both scroll bars, and the selection stays shown while another window has the
// focus. KeyPress fires with each typed character's code (6 for Ctrl+F); Esc goes on to the
// window. Text gives back the text exactly as set, CR LF line ends included, and selection
// positions count every character of it. What is shown, and read out to screen readers, is the
// text with each line ended by its LF alone, without the CR before it. Set the text through
// SetText, not setPlainText.
class TextBox final : public QPlainTextEdit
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

signals:
    void KeyPress(int code);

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
};

} // namespace orvane::platform

#pragma once

#include <QComboBox>

namespace orvane::windows
{

// A combo box of a search text and the history of texts searched. The text field takes what the
// user types as typed: no completion from the history, and Enter adds nothing to the list by
// itself; the window appends to the history with AddItem, duplicates included. KeyPress fires with
// each typed character's code (13 for Enter); Enter goes no further, so it presses no button.
// Taking the focus, other than by a click in it, selects the whole text, so that typing replaces
// it.
class HistoryCombo final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryCombo)
public:
    explicit HistoryCombo(QWidget* parent = nullptr);
    ~HistoryCombo() override;

    QString Text() const;
    void SetText(const QString& text);
    // Appends `item` to the history list; the text field keeps what it holds.
    void AddItem(const QString& item);
    int ListCount() const;
    QString List(int index) const;

signals:
    void KeyPress(int code);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

// A history combo placed in twips, with its control name as object name.
HistoryCombo* MakeHistoryCombo(QWidget* parent, const char* name, const QString& accessibleName,
                               int left, int top, int width, int height);

} // namespace orvane::windows

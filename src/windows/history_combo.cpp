#include "windows/history_combo.h"

#include "platform/key_codes.h"
#include "platform/twips.h"
#include "windows/controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace orvane::windows
{

HistoryCombo::HistoryCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Completing from the history could change the letter case of what is typed, and a text that
    // differs only in case is another search.
    setCompleter(nullptr);
    setMaxVisibleItems(8);
}

HistoryCombo::~HistoryCombo() = default;

QString HistoryCombo::Text() const
{
    return currentText();
}

void HistoryCombo::SetText(const QString& text)
{
    setEditText(text);
}

void HistoryCombo::AddItem(const QString& item)
{
    // The first entry of an empty list would otherwise become the current one and replace the
    // text field's contents with itself.
    const QString typed = Text();
    addItem(item);
    if (Text() != typed) {
        SetText(typed);
    }
}

int HistoryCombo::ListCount() const
{
    return count();
}

QString HistoryCombo::List(int index) const
{
    return itemText(index);
}

void HistoryCombo::keyPressEvent(QKeyEvent* event)
{
    const int code = platform::KeyPressCode(event);
    QPointer<HistoryCombo> alive(this);
    if (code != 0) {
        emit KeyPress(code);
    }
    if (alive.isNull()) {
        return;
    }
    // Enter is the window's KeyPress alone: the list gains nothing and no button is pressed.
    if (code == platform::kKeyEnter) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void HistoryCombo::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // A click puts the cursor where it falls; the drop-down list hands the text back selected.
    if (event->reason() != Qt::MouseFocusReason && lineEdit() != nullptr) {
        lineEdit()->selectAll();
    }
}

HistoryCombo* MakeHistoryCombo(QWidget* parent, const char* name, const QString& accessibleName,
                               int left, int top, int width, int height)
{
    auto* combo = new HistoryCombo(parent);
    NameControl(combo, name, accessibleName);
    // A screen reader presents the text field, which takes the keys, rather than the box around
    // it; unnamed, the field would be named by whatever was typed into it.
    combo->lineEdit()->setAccessibleName(accessibleName);
    platform::PlaceTwips(combo, left, top, width, height);
    return combo;
}

} // namespace orvane::windows

#pragma once

#include "catalogue/title_store.h"
#include "platform/uniform_list_view.h"

#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace orvane::platform
{

class ListBoxModel;

// A list box: AddItem appends (or, when sorted, keeps alphabetical order ignoring letter case,
// equal entries in their order of arrival), List(i) counts from 0, Text is the selected entry or
// empty. A row shows at most kLongestShownText characters of its entry (ShownText); List and
// Text give the whole entry. Built on a model and a view that keeps nothing per row
// (uniform_list_view.h), so a catalogue of a million entries stays fast to fill and scroll and
// costs no memory to show beyond its entries. The DblClick handler runs on a double-click on an
// entry, and on a screen reader's "press" on one; the KeyPress handler gets the typed character's
// code (13 for Enter).
//
// The entries go in and are read through the members below alone: the view underneath is a
// private base, so nothing can hand it another model, read its rows before the entries added
// meanwhile are put in place, or let it select more than one entry or edit one. What callers need
// of the widget is named below; Widget() is the control itself, to place it, name it, show and
// hide it, give it the focus and tie it to other widgets.
class ListBox final : private UniformListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListBox)
public:
    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    void SetSorted(bool sorted);
    bool Sorted() const;

    void AddItem(const QString& item);
    // AddItem of the entries of `from` at `indexes`, in that order (AddItem(from.List(i)) for
    // each), copied as `from` keeps them.
    void AddItemsOf(const ListBox& from, std::span<const int> indexes);
    // The titles of `items`, a store filled apart from the list (on a thread of its own, say),
    // added in its order as AddItem would add them; the store is taken whole when the list holds
    // nothing, and is left empty.
    void TakeAnsiItems(catalogue::TitleStore&& items);
    // Rows made as they are shown: `count` rows whose texts `text` gives, in place of entries kept,
    // until Clear (ListBoxModel::ShowRows). AddItem is not called meanwhile.
    void ShowRows(int count, std::function<QString(int row)> text);
    // Gives back to the system what the entries did not take of the room reserved in a store taken
    // whole (the rest of the huge page the last of them lies in). It is given back anyway when the
    // entries are first shown; a caller that fills several lists gives it back for all before one
    // is sorted.
    void GiveBackUnusedRoom();
    // Empties the list; the entries added next are shown from the first row.
    void Clear();
    int ListCount() const;
    QString List(int index) const;
    // The indexes, in order, of the entries that contain `text` with letter case ignored (both
    // folded by FoldCase). An empty text is in every entry.
    std::vector<int> IndexesContaining(QStringView text) const;
    QString Text() const;
    // The selected entry's index, -1 for none.
    int ListIndex() const;
    void SetListIndex(int index);
    // Where the entry at `index` is shown, in the coordinates of the viewport; empty for no entry.
    // The rectangle lies outside the viewport when the entry is scrolled out of view.
    QRect RowRect(int index) const;

    QWidget* Widget() { return this; }
    const QWidget* Widget() const { return this; }

    // The DblClick handler: called after a double-click with the left button on an entry, which
    // the click has selected by then. It may destroy the box.
    void OnDblClick(std::function<void()> handler) { dblClick_ = std::move(handler); }
    // The KeyPress handler: called with each typed character's code, before the box acts on the
    // key. It may destroy the box, which then does nothing more with the key.
    void OnKeyPress(std::function<void(int code)> handler) { keyPress_ = std::move(handler); }

    // The area the entries are painted in, which takes the mouse clicks.
    using QAbstractScrollArea::viewport;

protected:
    void PressRow(int row) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The first move of a list with nothing selected; true when `key` was one and is done.
    bool SelectFirstMove(int key);

    ListBoxModel* model_;
    std::function<void()> dblClick_;
    std::function<void(int code)> keyPress_;
};

} // namespace orvane::platform

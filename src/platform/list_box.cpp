#include "platform/list_box.h"

#include "catalogue/ansi_text.h"
#include "platform/key_codes.h"
#include "platform/list_box_model.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

namespace orvane::platform
{

ListBox::ListBox(QWidget* parent) : UniformListView(parent), model_(new ListBoxModel(this))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

ListBox::~ListBox() = default;

void ListBox::SetSorted(bool sorted)
{
    model_->SetSorted(sorted);
}

bool ListBox::Sorted() const
{
    return model_->Sorted();
}

void ListBox::AddItem(const QString& item)
{
    model_->Append(item);
}

void ListBox::AddItemsOf(const ListBox& from, std::span<const int> indexes)
{
    from.model_->Publish();
    model_->AppendRowsOf(*from.model_, indexes);
}

void ListBox::TakeAnsiItems(catalogue::TitleStore&& items)
{
    model_->TakeTitles(std::move(items));
}

void ListBox::ShowRows(int count, std::function<QString(int row)> text)
{
    model_->ShowRows(count, std::move(text));
}

void ListBox::GiveBackUnusedRoom()
{
    model_->GiveBackUnusedRoom();
}

// An emptied list starts again at its first row and left edge. The view underneath keeps its
// scroll position until it is laid out again, so entries added before that (a search's results
// that replace those before) would be shown from where the old ones were scrolled to.
void ListBox::Clear()
{
    model_->Clear();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

int ListBox::ListCount() const
{
    return model_->Count();
}

QString ListBox::List(int index) const
{
    model_->Publish();
    return model_->Entry(index);
}

std::vector<int> ListBox::IndexesContaining(QStringView text) const
{
    model_->Publish();
    const QString folded = catalogue::FoldCase(text);
    return model_->FindFolded({reinterpret_cast<const char16_t*>(folded.utf16()),
                               static_cast<std::size_t>(folded.size())});
}

QString ListBox::Text() const
{
    const int index = ListIndex();
    return index < 0 ? QString() : model_->Entry(index);
}

int ListBox::ListIndex() const
{
    model_->Publish();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void ListBox::SetListIndex(int index)
{
    model_->Publish();
    if (index < 0 || index >= model_->Count()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex entry = model_->index(index);
    selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    scrollTo(entry);
}

QRect ListBox::RowRect(int index) const
{
    model_->Publish();
    return visualRect(model_->index(index));
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    model_->Publish();
    const int code = KeyPressCode(event);
    const QPointer<QObject> alive(this);
    // A copy is called: the handler may replace itself or destroy the box.
    if (const auto handler = keyPress_; code != 0 && handler)
        handler(code);
    if (alive.isNull())
        return;
    // Enter belongs to the list's own handler; it neither activates the entry nor reaches the
    // window's buttons.
    if (code == kKeyEnter) {
        event->accept();
        return;
    }
    if (SelectFirstMove(event->key())) {
        event->accept();
        return;
    }
    UniformListView::keyPressEvent(event);
}

// With nothing selected the list has no place to move from, whatever entry carries the focus
// mark: Home, Up, Page Up and Down select the first entry and End the last, as on a list box of
// the classic desktop. Without this, the view would move on from the entry with the focus mark,
// so that Home there selected nothing and Down skipped the first entry.
bool ListBox::SelectFirstMove(int key)
{
    if (ListIndex() >= 0 || model_->Count() == 0)
        return false;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Down:
        SetListIndex(0);
        return true;
    case Qt::Key_End:
        SetListIndex(model_->Count() - 1);
        return true;
    default:
        return false;
    }
}

// The entries added while the list was hidden are put in their rows before the list is shown, so
// that its first paint shows them in order: a window shown at the end of a long handler may be
// painted before the rows queued meanwhile have been put in place.
void ListBox::showEvent(QShowEvent* event)
{
    model_->Publish();
    UniformListView::showEvent(event);
}

void ListBox::PressRow(int row)
{
    if (row < 0 || row >= ListCount())
        return;
    SetListIndex(row);
    if (const auto handler = dblClick_; handler)
        handler();
}

// A press on the empty area below the last entry leaves the selection as it is, as on a list box
// of the classic desktop: the view underneath would clear it, and Enter would then find no entry.
// The press still gives the list the focus, which comes before the press reaches it.
void ListBox::mousePressEvent(QMouseEvent* event)
{
    model_->Publish();
    if (!indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    UniformListView::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    UniformListView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !indexAt(event->position().toPoint()).isValid())
        return;
    // A copy is called: the handler may replace itself or destroy the box.
    if (const auto handler = dblClick_; handler)
        handler();
}

} // namespace orvane::platform

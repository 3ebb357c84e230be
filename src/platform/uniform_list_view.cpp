#include "platform/uniform_list_view.h"

#include "platform/accessible_items.h"

#include <QAbstractItemDelegate>
#include <QCursor>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

namespace orvane::platform
{

UniformListView::UniformListView(QWidget* parent) : QListView(parent)
{
    setUniformItemSizes(true);
}

UniformListView::~UniformListView() = default;

int UniformListView::RowCount() const
{
    return model() == nullptr ? 0 : model()->rowCount(rootIndex());
}

QSize UniformListView::RowSize() const
{
    if (rowSize_)
        return *rowSize_;
    QSize size;
    if (const int count = RowCount(); count > 0) {
        // The last row stands for all of them: the catalogues' longest titles sort late as often
        // as early, and one size hint costs the same wherever it is read.
        const QModelIndex sample = model()->index(count - 1, modelColumn(), rootIndex());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        if (const QAbstractItemDelegate* delegate = itemDelegateForIndex(sample))
            size = delegate->sizeHint(option, sample);
        // A row of no height would leave nothing to count rows by.
        size.setHeight(std::max(size.height(), 1));
        size.setWidth(std::max(size.width(), 0));
    }
    rowSize_ = size;
    return size;
}

int UniformListView::RowsPerPage() const
{
    const int height = RowSize().height();
    return height <= 0 ? 1 : std::max(viewport()->height() / height, 1);
}

int UniformListView::RowAtContentsY(int y) const
{
    const int height = RowSize().height();
    if (height <= 0)
        return 0;
    return std::clamp(y / height, 0, RowCount() - 1);
}

QRect UniformListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != modelColumn() || index.row() >= RowCount()) {
        return {};
    }
    const QSize row = RowSize();
    const qint64 top = qint64{index.row()} * row.height() - verticalOffset();
    if (top < INT_MIN || top > INT_MAX)
        return {};
    const int width = std::max(row.width(), viewport()->width());
    return {-horizontalOffset(), static_cast<int>(top), width, row.height()};
}

QModelIndex UniformListView::indexAt(const QPoint& point) const
{
    const int count = RowCount();
    const int height = RowSize().height();
    if (count == 0 || height <= 0)
        return {};
    const qint64 y = qint64{point.y()} + verticalOffset();
    if (y < 0 || y / height >= count)
        return {};
    const QModelIndex index =
        model()->index(static_cast<int>(y / height), modelColumn(), rootIndex());
    return visualRect(index).contains(point) ? index : QModelIndex();
}

int UniformListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int UniformListView::verticalOffset() const
{
    const int value = verticalScrollBar()->value();
    if (verticalScrollMode() == ScrollPerPixel)
        return value;
    const qint64 offset = qint64{value} * RowSize().height();
    return static_cast<int>(std::min<qint64>(offset, INT_MAX));
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible) {
        // A row above the view goes to its top, one below it (even in part) to its bottom; one
        // shown whole from top to bottom stays, however far it reaches to the side.
        if (rect.top() < area.top()) {
            hint = PositionAtTop;
        } else if (rect.bottom() > area.bottom()) {
            hint = PositionAtBottom;
        } else {
            viewport()->update(rect);
            return;
        }
    }
    const int row = index.row();
    const int height = RowSize().height();
    if (verticalScrollMode() == ScrollPerPixel) {
        const qint64 top = qint64{row} * height;
        // A row taller than the view is shown from its top.
        const qint64 value = hint == PositionAtTop ? top
                             : hint == PositionAtBottom
                                 ? std::min(top, top + height - area.height())
                                 : top - (area.height() - height) / 2;
        verticalScrollBar()->setValue(static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX)));
        return;
    }
    const int page = RowsPerPage();
    const int value = hint == PositionAtTop      ? row
                      : hint == PositionAtBottom ? row - page + 1
                                                 : row - page / 2;
    verticalScrollBar()->setValue(std::max(value, 0));
}

// The keys move as on the view underneath: a page is the rows wholly shown less one, so that the
// row last seen stays in view; Left and Right have no other column to go to.
QModelIndex UniformListView::moveCursor(CursorAction cursorAction,
                                        Qt::KeyboardModifiers /*modifiers*/)
{
    const int count = RowCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, modelColumn(), rootIndex());
    const int page = std::max(RowsPerPage() - 1, 1);
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row -= 1;
        break;
    case MoveDown:
    case MoveNext:
        row += 1;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model()->index(std::clamp(row, 0, count - 1), modelColumn(), rootIndex());
}

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (selectionModel() == nullptr)
        return;
    QItemSelection selection;
    const int count = RowCount();
    const QSize row = RowSize();
    const QRect area = rect.normalized().translated(horizontalOffset(), verticalOffset());
    const qint64 bottom = qint64{count} * row.height();
    if (count > 0 && area.bottom() >= 0 && area.top() < bottom && area.right() >= 0 &&
        area.left() < std::max(row.width(), viewport()->width())) {
        const int first = RowAtContentsY(std::max(area.top(), 0));
        const int last = RowAtContentsY(area.bottom());
        selection.select(model()->index(first, modelColumn(), rootIndex()),
                         model()->index(last, modelColumn(), rootIndex()));
    }
    selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex() || range.left() > modelColumn() ||
            range.right() < modelColumn()) {
            continue;
        }
        const QRect top = visualRect(model()->index(range.top(), modelColumn(), rootIndex()));
        const QRect bottom = visualRect(model()->index(range.bottom(), modelColumn(), rootIndex()));
        if (top.isValid() && bottom.isValid())
            region += top.united(bottom).intersected(area);
    }
    return region;
}

void UniformListView::updateGeometries()
{
    const int count = RowCount();
    const QSize row = RowSize();
    if (count == 0 || row.isEmpty()) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
    } else {
        const QSize area = viewport()->size();
        horizontalScrollBar()->setSingleStep(row.height());
        horizontalScrollBar()->setPageStep(area.width());
        horizontalScrollBar()->setRange(0, std::max(row.width() - area.width(), 0));
        if (verticalScrollMode() == ScrollPerPixel) {
            const qint64 height = qint64{count} * row.height();
            verticalScrollBar()->setSingleStep(row.height());
            verticalScrollBar()->setPageStep(area.height());
            verticalScrollBar()->setRange(
                0, static_cast<int>(std::clamp<qint64>(height - area.height(), 0, INT_MAX)));
        } else {
            const int page = RowsPerPage();
            verticalScrollBar()->setSingleStep(1);
            verticalScrollBar()->setPageStep(page);
            verticalScrollBar()->setRange(0, std::max(count - page, 0));
        }
    }
    // Past the list view's own, which would set the scroll bars from its arrays of rows.
    QAbstractItemView::updateGeometries(); // NOLINT(bugprone-parent-virtual-call)
}

void UniformListView::doItemsLayout()
{
    RowsChanged();
    // Showing or hiding a scroll bar resizes the viewport, which would lay out again.
    const State before = state();
    setState(ExpandingState);
    // Past the list view's own, which would walk every row to fill its arrays.
    QAbstractItemView::doItemsLayout(); // NOLINT(bugprone-parent-virtual-call)
    setState(before);
}

void UniformListView::reset()
{
    RowsChanged();
    QListView::reset();
}

void UniformListView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // The rows shown are painted anew: a viewport holds a few dozen of them.
    viewport()->update();
}

void UniformListView::paintEvent(QPaintEvent* event)
{
    const int count = RowCount();
    const QSize row = RowSize();
    if (count == 0 || row.isEmpty())
        return;
    const QRect area = event->rect().translated(horizontalOffset(), verticalOffset());
    if (area.bottom() < 0 || qint64{area.top()} >= qint64{count} * row.height())
        return;
    const int first = RowAtContentsY(std::max(area.top(), 0));
    const int last = RowAtContentsY(area.bottom());

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QModelIndex current = currentIndex();
    const QModelIndex hover = viewport()->underMouse()
                                  ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                  : QModelIndex();
    const QItemSelectionModel* selections = selectionModel();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    for (int r = first; r <= last; ++r) {
        const QModelIndex index = model()->index(r, modelColumn(), rootIndex());
        option.rect = visualRect(index);
        option.state = state;
        if (selections != nullptr && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool itemEnabled = (model()->flags(index) & Qt::ItemIsEnabled) != 0;
            if (!itemEnabled)
                option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal
                                                            : QPalette::Disabled);
        }
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, index == hover);
        if (alternatingRowColors()) {
            option.features.setFlag(QStyleOptionViewItem::Alternate, (r & 1) != 0);
            // The alternate background under the row; the delegate paints the rest.
            const QStyle::State rowState = option.state;
            option.state &= ~QStyle::State_Selected;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            option.state = rowState;
        }
        if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index))
            delegate->paint(&painter, option, index);
    }
}

void UniformListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        RowsChanged();
    QListView::changeEvent(event);
}

void UniformListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    RowsChanged();
    QListView::rowsInserted(parent, start, end);
}

void UniformListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    RowsChanged();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void UniformListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles)
{
    RowsChanged();
    QListView::dataChanged(topLeft, bottomRight, roles);
}

void UniformListView::PressRow(int row)
{
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void UniformListView::TellRow(const QModelIndex& index, QAccessible::Event event)
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return;
    // The list's accessible children are its rows (AccessibleList).
    TellPart(*this, index.row(), event);
}

void UniformListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // The selected row is told after the list, so that a screen reader names the row the keys move
    // from. A list with nothing selected stays the list: Enter there opens nothing, and the first
    // move selects the first row, which is told then.
    AfterFocusIsTold(*this, [this] {
        toldRow_ = -1;
        if (selectionModel()->isSelected(currentIndex()))
            TellFocusedRow(currentIndex());
    });
}

void UniformListView::TellFocusedRow(const QModelIndex& index)
{
    if (!index.isValid() || index.row() == toldRow_)
        return;
    toldRow_ = index.row();
    TellRow(index, QAccessible::Focus);
}

void UniformListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (QAccessible::isActive())
        TellFocusedRow(current);
    // Past the list view's own, which would look the row up in its arrays of rows.
    QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
}

// As the view underneath, the first row of what was selected and of what was let go; a range is
// not walked row by row, so that clearing a long selection costs no more than a short one. A row
// selected where it was already current (the first move in a list with nothing selected) becomes
// current to a screen reader only now.
void UniformListView::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected)
{
    if (QAccessible::isActive()) {
        if (!selected.isEmpty())
            TellRow(selected.first().topLeft(), QAccessible::SelectionAdd);
        if (!deselected.isEmpty())
            TellRow(deselected.first().topLeft(), QAccessible::SelectionRemove);
        if (hasFocus() && !selected.isEmpty() && selected.first().topLeft() == currentIndex())
            TellFocusedRow(currentIndex());
    }
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): past the list view's own, as above.
    QAbstractItemView::selectionChanged(selected, deselected);
}

} // namespace orvane::platform

#pragma once

#include <QAccessible>
#include <QListView>
#include <QSize>
#include <optional>

namespace orvane::platform
{

// A list view whose rows all have one size, laid out by arithmetic: row r lies r row heights
// down, as wide as the view or as its last row's text where that is wider. It keeps nothing per
// row, so a list of a million rows costs no more memory to show than a list of ten, and showing
// it after rows arrive takes no pass over them.
//
// The view underneath would keep two numbers for every row (its positions along the list and a
// map from scroll bar value to row), and walk every row whenever rows arrive. Every member that
// would read those arrays is given here in its arithmetic form, so they stay empty: geometry
// (visualRect, indexAt, the scroll offsets, the scroll bars), scrolling to a row, the cursor
// moves of the keys, selection by a rectangle, and painting. The scroll bar counts rows in
// per-row scrolling (the default) and pixels in per-pixel scrolling, as the view underneath does.
//
// The view underneath also tells a screen reader which row became current or selected by that
// row's place in its arrays, so with them empty it would name the list alone; here a row's place
// is its row number, and a screen reader hears the row, one event a move, as with the stock view.
// A screen reader finds the rows as the list's children (AccessibleList), made only when asked.
//
// One column, top to bottom, no wrapping, no hidden rows, left to right: how the list boxes use it.
class UniformListView : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UniformListView)
public:
    explicit UniformListView(QWidget* parent = nullptr);
    ~UniformListView() override;

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;
    void reset() override;

    // What a screen reader's "press" on a row does: the row becomes current and selected, as by a
    // click. A list whose rows open on a double-click opens the row too.
    virtual void PressRow(int row);

protected:
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    int RowCount() const;
    // The size of every row, from the last row's size hint; empty without rows.
    QSize RowSize() const;
    // The rows wholly shown at once, one at least.
    int RowsPerPage() const;
    // The first row whose area reaches `y`, in contents coordinates (clamped to the rows).
    int RowAtContentsY(int y) const;
    // Tells a screen reader that `event` happened to the row of `index`, if it is one.
    void TellRow(const QModelIndex& index, QAccessible::Event event);
    // Tells a screen reader that the focus is on the row of `index`, unless it was told so last.
    void TellFocusedRow(const QModelIndex& index);
    // Forgets the row size, which the next read measures again.
    void RowsChanged() { rowSize_.reset(); }

    mutable std::optional<QSize> rowSize_;
    // The row a screen reader was last told has the focus since the list took it; -1 for none.
    int toldRow_ = -1;
};

} // namespace orvane::platform

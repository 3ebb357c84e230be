#pragma once

#include "catalogue/title_store.h"

#include <QAbstractListModel>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace orvane::platform
{

// The rows of a list box: a list model over a title store (catalogue/title_store.h).
//
// Appending is cheap: a new entry goes to the end and the view hears of it only when Publish
// runs, which the list box does before every read and which is queued to run once control returns
// to the event loop. In sorted mode Publish sorts the new entries and merges them into the sorted
// ones in alphabetical order ignoring letter case, equal texts in their order of arrival; the
// entries the view points at (the selection, the current entry) follow their entry to its new row.
class ListBoxModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListBoxModel)
public:
    explicit ListBoxModel(QObject* parent);

    void SetSorted(bool sorted);
    bool Sorted() const { return sorted_; }

    void Append(const QString& text);
    // Appends the entries of `from` at `rows` (of its view; call its Publish first), in that
    // order, copied as they are kept there, without making text of them.
    void AppendRowsOf(const ListBoxModel& from, std::span<const int> rows);
    // Appends the entries of `titles`, taking the store itself when this model holds none.
    void TakeTitles(catalogue::TitleStore&& titles);
    // Rows made as they are shown, in place of entries kept: `count` rows whose texts `text`
    // gives, until Clear. For a list of what its owner keeps anyway (a search's results), which
    // then costs nothing per row. No entries are added meanwhile.
    void ShowRows(int count, std::function<QString(int row)> text);
    void GiveBackUnusedRoom() { titles_.ReleaseUnusedRoom(); }
    void Clear();
    // All entries, shown or not yet shown.
    int Count() const { return rowText_ ? rowCount_ : static_cast<int>(titles_.Count()); }
    // The entry at `row` of the view; call Publish first.
    QString Entry(int row) const;
    // The rows, in order, whose entries hold `folded` (a text folded by FoldCase) once their own
    // letter case is folded. Call Publish first.
    std::vector<int> FindFolded(std::u16string_view folded) const;

    void Publish();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Queues a Publish for when control returns to the event loop, once.
    void Added();
    void SortNewEntries();

    catalogue::TitleStore titles_;
    // The rows ShowRows gives, when it was called.
    std::function<QString(int row)> rowText_;
    int rowCount_ = 0;
    // Entries [0, published_) are the rows the view knows.
    int published_ = 0;
    bool sorted_ = false;
    bool publishQueued_ = false;
};

} // namespace orvane::platform

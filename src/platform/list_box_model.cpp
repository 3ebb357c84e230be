/*
 * Keeps list entries in a title store, or, after ShowRows, makes them from a callback until Clear.
 * Appends reach the view only through Publish: Added queues one Publish for when control returns
 * to the event loop. Publish first tells the view of the rows past published_, then, in sorted
 * mode, sorts those new entries. During that sort the view's persistent indexes are moved so they
 * still point at the same entries. Count, Entry and FindFolded read the callback rather than the
 * store while it is set.
 */
#include "platform/list_box_model.h"

#include "catalogue/ansi_text.h"
#include "platform/shown_text.h"

#include <QHash>
#include <algorithm>
#include <cassert>
#include <numeric>

namespace orvane::platform
{

ListBoxModel::ListBoxModel(QObject* parent) : QAbstractListModel(parent) {}

void ListBoxModel::SetSorted(bool sorted)
{
    sorted_ = sorted;
    // Only a switch to sorted with unsorted entries publishes at once; switching sorting off
    // leaves the rows in their current order.
    if (sorted_ && titles_.SortedCount() < titles_.Count())
        Publish();
}

void ListBoxModel::Append(const QString& text)
{
    titles_.Append(text);
    Added();
}

void ListBoxModel::AppendRowsOf(const ListBoxModel& from, std::span<const int> rows)
{
    titles_.AppendRowsOf(from.titles_, rows);
    Added();
}

void ListBoxModel::TakeTitles(catalogue::TitleStore&& titles)
{
    if (titles.Count() == 0)
        return;
    if (titles_.Count() == 0) {
        // Taking the store whole avoids copying its entries; otherwise every row is appended in
        // order (a store of 3 gives rows {0, 1, 2}) and the source is then cleared, so it ends
        // empty either way.
        titles_ = std::move(titles);
    } else {
        std::vector<int> rows(titles.Count());
        std::iota(rows.begin(), rows.end(), 0);
        titles_.AppendRowsOf(titles, rows);
        titles.Clear();
    }
    Added();
}

void ListBoxModel::ShowRows(int count, std::function<QString(int row)> text)
{
    beginResetModel();
    titles_.Clear();
    rowText_ = std::move(text);
    // With no callback there are no rows, and a negative count gives 0; published_ matches it so
    // the reset shows every row at once.
    rowCount_ = rowText_ ? std::max(count, 0) : 0;
    published_ = rowCount_;
    endResetModel();
}

void ListBoxModel::Added()
{
    assert(!rowText_);
    // However many appends come before control returns to the event loop, only one Publish is
    // queued, and its flag is reset before it runs.
    if (publishQueued_)
        return;
    publishQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            publishQueued_ = false;
            Publish();
        },
        Qt::QueuedConnection);
}

void ListBoxModel::Clear()
{
    beginResetModel();
    titles_.Clear();
    rowText_ = nullptr;
    rowCount_ = 0;
    published_ = 0;
    endResetModel();
}

QString ListBoxModel::Entry(int row) const
{
    if (row < 0 || row >= Count())
        return {};
    if (rowText_)
        return rowText_(row);
    return titles_.Text(static_cast<std::size_t>(row));
}

std::vector<int> ListBoxModel::FindFolded(std::u16string_view folded) const
{
    if (!rowText_)
        return titles_.FindFolded(folded);
    const QStringView wanted(folded.data(), static_cast<qsizetype>(folded.size()));
    std::vector<int> rows;
    for (int row = 0; row < rowCount_; ++row) {
        if (catalogue::FoldCase(rowText_(row)).contains(wanted))
            rows.push_back(row);
    }
    return rows;
}

void ListBoxModel::Publish()
{
    const int count = Count();
    // Rows past published_ are new to the view: with published_ 5 and count 8, rows 5 to 7 are
    // inserted.
    if (published_ < count) {
        // The room taken up front for a catalogue is given back in part once its entries are
        // shown.
        titles_.ReleaseUnusedRoom();
        beginInsertRows({}, published_, count - 1);
        published_ = count;
        endInsertRows();
    }
    // Sorting comes after the insertion, so the new rows already exist in the view when they are
    // moved.
    if (sorted_ && titles_.SortedCount() < titles_.Count())
        SortNewEntries();
}

void ListBoxModel::SortNewEntries()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // The rows the view points at, named by their entries' offsets (each entry's own), to be
    // found again after the move.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> offsets;
    offsets.reserve(static_cast<std::size_t>(before.size()));
    QHash<std::uint32_t, int> rowOf;
    for (const QModelIndex& index : before) {
        // An entry's offset stays with it through the sort while its row does not; -1 holds the
        // place until its new row is found.
        offsets.push_back(titles_.At(static_cast<std::size_t>(index.row())).offset);
        rowOf.insert(offsets.back(), -1);
    }

    titles_.SortNewEntries();

    if (!rowOf.isEmpty()) {
        for (std::size_t row = 0; row < titles_.Count(); ++row) {
            const auto found = rowOf.find(titles_.At(row).offset);
            if (found != rowOf.end())
                *found = static_cast<int>(row);
        }
        QModelIndexList after;
        after.reserve(before.size());
        for (const std::uint32_t offset : offsets)
            after.append(index(rowOf.value(offset)));
        changePersistentIndexList(before, after);
    }

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ListBoxModel::rowCount(const QModelIndex& parent) const
{
    // The view sees only published rows, so entries appended but not yet published are not shown.
    return parent.isValid() ? 0 : published_;
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= published_)
        return {};
    // The view lays out what it is given on every paint: a long entry is shown cut (ShownText),
    // made from no more of its characters than that takes.
    if (rowText_)
        return ShownText(rowText_(index.row()));
    return ShownText(titles_.Text(static_cast<std::size_t>(index.row()),
                                  static_cast<std::size_t>(kLongestShownText) + 1));
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace orvane::platform

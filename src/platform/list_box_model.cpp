#include "platform/list_box_model.h"

#include <QHash>
#include <algorithm>

namespace orvane::platform
{

namespace
{

// Characters per block: 64 KiB, some two thousand titles. A longer entry gets a block of its own.
constexpr std::size_t kBlockCharacters = std::size_t{1} << 15;

} // namespace

ListBoxModel::ListBoxModel(QObject* parent) : QAbstractListModel(parent) {}

void ListBoxModel::SetSorted(bool sorted)
{
    sorted_ = sorted;
    if (sorted_ && sortedCount_ < entries_.size())
        Publish();
}

char16_t* ListBoxModel::Reserve(std::size_t count)
{
    if (freeCount_ < count) {
        const std::size_t size = std::max(count, kBlockCharacters);
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
        free_ = blocks_.back().get();
        freeCount_ = size;
    }
    char16_t* const reserved = free_;
    free_ += count;
    freeCount_ -= count;
    return reserved;
}

void ListBoxModel::Append(const QString& text)
{
    const auto length = static_cast<std::size_t>(text.size());
    char16_t* const stored = Reserve(length);
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    std::copy(units, units + length, stored);

    entries_.push_back(
        {stored, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(entries_.size())});

    if (!publishQueued_) {
        publishQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                publishQueued_ = false;
                Publish();
            },
            Qt::QueuedConnection);
    }
}

void ListBoxModel::Clear()
{
    beginResetModel();
    entries_.clear();
    entries_.shrink_to_fit();
    blocks_.clear();
    free_ = nullptr;
    freeCount_ = 0;
    published_ = 0;
    sortedCount_ = 0;
    endResetModel();
}

QString ListBoxModel::Entry(int row) const
{
    if (row < 0 || row >= Count())
        return {};
    const std::u16string_view text = entries_[static_cast<std::size_t>(row)].Text();
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

void ListBoxModel::Publish()
{
    const int count = Count();
    if (published_ < count) {
        beginInsertRows({}, published_, count - 1);
        published_ = count;
        endInsertRows();
    }
    if (sorted_ && sortedCount_ < entries_.size())
        SortNewEntries();
}

void ListBoxModel::SortNewEntries()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // The rows the view points at, named by their entries' arrival, to be found again after the
    // move.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> arrivals;
    arrivals.reserve(static_cast<std::size_t>(before.size()));
    QHash<std::uint32_t, int> rowOf;
    for (const QModelIndex& index : before) {
        arrivals.push_back(entries_[static_cast<std::size_t>(index.row())].arrival);
        rowOf.insert(arrivals.back(), -1);
    }

    // Catalogues mostly arrive in order already; then neither sorting nor merging moves anything.
    const auto middle = entries_.begin() + static_cast<std::ptrdiff_t>(sortedCount_);
    if (!std::is_sorted(middle, entries_.end(), FoldedLess))
        SortByFoldedText({middle, entries_.end()});
    if (middle != entries_.begin() && middle != entries_.end() &&
        FoldedLess(*middle, *(middle - 1)))
        std::inplace_merge(entries_.begin(), middle, entries_.end(), FoldedLess);
    sortedCount_ = entries_.size();

    if (!rowOf.isEmpty()) {
        for (std::size_t row = 0; row < entries_.size(); ++row) {
            const auto found = rowOf.find(entries_[row].arrival);
            if (found != rowOf.end())
                *found = static_cast<int>(row);
        }
        QModelIndexList after;
        after.reserve(before.size());
        for (const std::uint32_t arrival : arrivals)
            after.append(index(rowOf.value(arrival)));
        changePersistentIndexList(before, after);
    }

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ListBoxModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : published_;
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= published_)
        return {};
    return Entry(index.row());
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace orvane::platform

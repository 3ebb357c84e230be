#include "platform/list_box_model.h"

#include "platform/ansi_text.h"
#include "platform/shown_text.h"

#include <QHash>
#include <algorithm>
#include <new>

namespace orvane::platform
{

namespace
{

// Bytes per block: 64 KiB, some thirteen hundred titles, for the first 2 MiB of a list; 2 MiB,
// a huge page, for a list longer than that. A longer entry gets a block of its own.
constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;
constexpr std::size_t kSmallBlocks = kLargeBlockBytes / kBlockBytes;
// The most room taken up front: a catalogue of some seven million titles. An index file larger
// than that (a damaged or sparse one) is not taken at its word; its entries take room as they
// come.
constexpr std::size_t kMostEntriesReserved = std::size_t{8} << 20;
constexpr std::size_t kMostBytesReserved = std::size_t{256} << 20;

} // namespace

ListBoxModel::ListBoxModel(QObject* parent) : QAbstractListModel(parent) {}

void ListBoxModel::SetSorted(bool sorted)
{
    sorted_ = sorted;
    if (sorted_ && sortedCount_ < entries_.size())
        Publish();
}

char* ListBoxModel::Reserve(std::size_t bytes, std::size_t alignment)
{
    const std::size_t skip =
        (alignment - reinterpret_cast<std::uintptr_t>(free_) % alignment) % alignment;
    if (free_ == nullptr || freeCount_ < skip + bytes) {
        // A new block starts aligned for any entry.
        const std::size_t size =
            std::max(bytes, blocks_.size() < kSmallBlocks ? kBlockBytes : kLargeBlockBytes);
        auto* const block = static_cast<char*>(database::AllocateLarge(size));
        if (block == nullptr)
            throw std::bad_alloc();
        blocks_.push_back({std::unique_ptr<char[], BlockFree>(block), 0});
        free_ = block;
        freeCount_ = size;
    } else {
        // The bytes skipped are written, so that the search, which reads a block's texts from
        // end to end, reads nothing left unwritten.
        std::fill_n(free_, skip, '\0');
        free_ += skip;
        freeCount_ -= skip;
    }
    char* const reserved = free_;
    free_ += bytes;
    freeCount_ -= bytes;
    blocks_.back().used = static_cast<std::size_t>(free_ - blocks_.back().bytes.get());
    return reserved;
}

void ListBoxModel::Append(const QString& text)
{
    const auto length = static_cast<std::size_t>(text.size());
    char* const bytes = Reserve(length, 1);
    if (EncodeAnsi(text, bytes)) {
        Added({bytes, static_cast<std::uint32_t>(length), 0, 0});
        return;
    }
    // A character outside the code page: the entry is kept in UTF-16. The bytes reserved stay
    // unused, cleared so that they hold nothing unwritten.
    std::fill_n(bytes, length, '\0');
    auto* const units = reinterpret_cast<char16_t*>(Reserve(length * 2, alignof(char16_t)));
    const auto* from = reinterpret_cast<const char16_t*>(text.utf16());
    std::copy(from, from + length, units);
    Added({units, static_cast<std::uint32_t>(length), 0, 1});
}

void ListBoxModel::ReserveRoom(std::size_t count, std::size_t bytes)
{
    // Asked for as address space only: the system gives a page the first time it is written, so
    // what is never written costs nothing.
    count = std::min(count, kMostEntriesReserved);
    bytes = std::min(bytes, kMostBytesReserved);
    try {
        entries_.reserve(entries_.size() + count);
    } catch (const std::bad_alloc&) {
        // Room up front is only a help: without it the entries grow as they come.
    }
    if (bytes > freeCount_) {
        blocks_.reserve(blocks_.size() + 1); // so that the block, once had, is kept
        if (auto* const block = static_cast<char*>(database::AllocateLarge(bytes))) {
            blocks_.push_back({std::unique_ptr<char[], BlockFree>(block), 0});
            free_ = block;
            freeCount_ = bytes;
        }
    }
    roomReserved_ = true;
}

void ListBoxModel::AppendAnsi(std::string_view bytes)
{
    char* const stored = Reserve(bytes.size(), 1);
    std::copy(bytes.begin(), bytes.end(), stored);
    Added({stored, static_cast<std::uint32_t>(bytes.size()), 0, 0});
}

void ListBoxModel::AppendRowsOf(const ListBoxModel& from, std::span<const int> rows)
{
    entries_.reserve(entries_.size() + rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The rows of a sorted list lie far apart in memory: ask for the texts some rows ahead.
        if (i + kReadAhead < rows.size())
            PrefetchText(from.entries_[static_cast<std::size_t>(rows[i + kReadAhead])]);
        const ListEntry& entry = from.entries_[static_cast<std::size_t>(rows[i])];
        const std::size_t bytes = entry.wide ? entry.length * sizeof(char16_t) : entry.length;
        char* const stored = Reserve(bytes, entry.wide ? alignof(char16_t) : 1);
        std::copy_n(static_cast<const char*>(entry.text), bytes, stored);
        Added({stored, entry.length, 0, entry.wide});
    }
}

void ListBoxModel::Added(const ListEntry& entry)
{
    entries_.push_back(entry);
    wideCount_ += entry.wide;
    entries_.back().arrival = static_cast<std::uint32_t>(entries_.size() - 1) & 0x7FFFFFFF;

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
    wideCount_ = 0;
    blocks_.clear();
    free_ = nullptr;
    freeCount_ = 0;
    published_ = 0;
    sortedCount_ = 0;
    roomReserved_ = false;
    endResetModel();
}

QString ListBoxModel::Entry(int row) const
{
    if (row < 0 || row >= Count())
        return {};
    const ListEntry& entry = entries_[static_cast<std::size_t>(row)];
    if (!entry.wide)
        return FromAnsi({reinterpret_cast<const char*>(entry.Bytes()), entry.length});
    return QString(reinterpret_cast<const QChar*>(entry.Units()),
                   static_cast<qsizetype>(entry.length));
}

std::vector<int> ListBoxModel::FindFolded(std::u16string_view folded) const
{
    std::vector<int> rows;
    const FoldedFinder finder(folded);
    if (entries_.size() < kScanInMemoryOrder) {
        finder.FindIn(entries_, rows);
        return rows;
    }
    std::vector<TextRun> runs;
    runs.reserve(blocks_.size());
    for (const Block& block : blocks_)
        runs.emplace_back(reinterpret_cast<const unsigned char*>(block.bytes.get()), block.used);
    finder.FindIn(entries_, runs, wideCount_, rows);
    return rows;
}

void ListBoxModel::Publish()
{
    const int count = Count();
    if (published_ < count) {
        if (roomReserved_)
            ReleaseUnusedRoom();
        beginInsertRows({}, published_, count - 1);
        published_ = count;
        endInsertRows();
    }
    if (sorted_ && sortedCount_ < entries_.size())
        SortNewEntries();
}

// The room taken up front for a catalogue costs nothing until written, but the huge page that
// holds the last title or the last entry is held whole: the rest of it is given back once the
// entries are shown (more entries take it again as they come). Only once for each room taken, so
// that a list filled an entry at a time makes no call to the system for it.
void ListBoxModel::ReleaseUnusedRoom()
{
    roomReserved_ = false;
    database::ReleaseUnused(free_, freeCount_);
    database::ReleaseUnused(entries_.data() + entries_.size(),
                            (entries_.capacity() - entries_.size()) * sizeof(ListEntry));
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
    // The view lays out what it is given on every paint: a long entry is shown cut (ShownText),
    // made from no more of its characters than that takes.
    const ListEntry& entry = entries_[static_cast<std::size_t>(index.row())];
    const std::size_t shown =
        std::min<std::size_t>(entry.length, static_cast<std::size_t>(kLongestShownText) + 1);
    if (!entry.wide)
        return ShownText(FromAnsi({reinterpret_cast<const char*>(entry.Bytes()), shown}));
    return ShownText(
        QStringView(reinterpret_cast<const QChar*>(entry.Units()), static_cast<qsizetype>(shown)));
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace orvane::platform

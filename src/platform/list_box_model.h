#pragma once

#include "database/large_memory.h"
#include "platform/list_order.h"

#include <QAbstractListModel>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace orvane::platform
{

// The entries of a list box. Their characters are kept in large blocks, so that a catalogue of a
// million titles costs no allocation per entry and is never copied to grow; an entry whose
// characters are all in the Windows-1252 code page is kept as its bytes, half the memory of the
// same text in UTF-16.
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
    // Appends the entry of Windows-1252 bytes `bytes` (as Append(FromAnsi(bytes)) would).
    void AppendAnsi(std::string_view bytes);
    // Appends the entries of `from` at `rows` (of its view; call its Publish first), in that
    // order, copied as they are kept there, without making text of them.
    void AppendRowsOf(const ListBoxModel& from, std::span<const int> rows);
    // Takes room for `count` more entries and `bytes` more bytes of text in one piece each.
    void ReserveRoom(std::size_t count, std::size_t bytes);
    void Clear();
    // All entries, shown or not yet shown.
    int Count() const { return static_cast<int>(entries_.size()); }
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
    // Room for `bytes` bytes in a row, at a multiple of `alignment`, in the current block or a new
    // one.
    char* Reserve(std::size_t bytes, std::size_t alignment);
    void Added(const ListEntry& entry);
    void ReleaseUnusedRoom();
    void SortNewEntries();

    struct BlockFree {
        void operator()(char* block) const noexcept { database::FreeLarge(block); }
    };
    struct Block {
        std::unique_ptr<char[], BlockFree> bytes;
        // The bytes taken from its start: its entries' texts, one after another, and the bytes
        // between them, which are written too.
        std::size_t used = 0;
    };
    std::vector<Block> blocks_;
    char* free_ = nullptr;
    std::size_t freeCount_ = 0;
    std::vector<ListEntry, database::LargeAllocator<ListEntry>> entries_;
    // How many of them are kept as UTF-16.
    std::size_t wideCount_ = 0;
    // Entries [0, published_) are the rows the view knows.
    int published_ = 0;
    // Entries [0, sortedCount_) are in sorted order.
    std::size_t sortedCount_ = 0;
    bool sorted_ = false;
    bool publishQueued_ = false;
    // Room was taken up front and its unused end is not yet given back.
    bool roomReserved_ = false;
};

} // namespace orvane::platform

#pragma once

// The titles of a catalogue, kept for a list: their characters one after another in one stretch
// of memory (an arena), so that a catalogue of a million titles costs no allocation per title, and
// an entry of 8 bytes for each (ListEntry: the offset of its text and its length) in order of
// arrival until sorted. The arena takes its room from the catalogue's size up front, as address
// space that costs nothing until written; a catalogue that outgrows it is copied to a larger one,
// which leaves the offsets as they are. A title whose characters are all in the Windows-1252 code
// page is kept as its bytes, half the memory of the same text in UTF-16.
//
// Every byte of the arena up to what it records as used has been written (the bytes between titles
// too), so that the title search can read it from end to end. Each title takes at least a byte, so
// that no two entries share an offset.

#include "catalogue/list_entry.h"
#include "database/large_memory.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::catalogue
{

class TitleStore final
{
public:
    TitleStore() = default;
    TitleStore(const TitleStore&) = delete;
    TitleStore& operator=(const TitleStore&) = delete;
    // A store filled apart (on a thread of its own, say) can be handed on whole; the one moved
    // from is left empty.
    TitleStore(TitleStore&& other) noexcept { Swap(other); }
    TitleStore& operator=(TitleStore&& other) noexcept
    {
        TitleStore taken(std::move(other));
        Swap(taken);
        return *this;
    }

    void Append(QStringView text);
    // Appends the title of Windows-1252 bytes `bytes` (as Append(FromAnsi(bytes)) would).
    void AppendAnsi(std::string_view bytes);
    // Appends the titles of `from` at `rows`, in that order, copied as they are kept there,
    // without making text of them.
    void AppendRowsOf(const TitleStore& from, std::span<const int> rows);
    // Takes room for `count` more entries and `bytes` more bytes of text in one piece each, as
    // address space only: the system gives a page the first time it is written.
    void ReserveRoom(std::size_t count, std::size_t bytes);
    // Gives back to the system the part of the room taken by ReserveRoom that holds nothing yet
    // (more titles take it again as they come); once for each room taken.
    void ReleaseUnusedRoom();
    void Clear();

    std::size_t Count() const { return entries_.size(); }
    const ListEntry& At(std::size_t row) const { return entries_[row]; }
    // Where the entries' texts lie; moves when the arena grows.
    EntryTexts Texts() const { return EntryTexts(arena_.get()); }
    // The text of the entry at `row`, or its first `most` characters.
    QString Text(std::size_t row, std::size_t most = std::numeric_limits<std::size_t>::max()) const;

    // Entries [0, SortedCount()) are in sorted order (list_order.h).
    std::size_t SortedCount() const { return sortedCount_; }
    // Sorts the entries from SortedCount() on and merges them into the sorted ones, equal texts
    // in their order of arrival.
    void SortNewEntries();

    // The rows, in order, whose entries hold `folded` (a text folded by FoldCase) once their own
    // letter case is folded.
    std::vector<int> FindFolded(std::u16string_view folded) const;

private:
    void Swap(TitleStore& other) noexcept;
    // Room for `bytes` bytes in a row (one at least), at an offset that is a multiple of
    // `alignment`: that offset.
    std::size_t Reserve(std::size_t bytes, std::size_t alignment);
    // Makes the arena hold at least `bytes` bytes.
    void Grow(std::size_t bytes);
    unsigned char* ArenaAt(std::size_t offset) { return arena_.get() + offset; }
    void Added(const ListEntry& entry);

    struct ArenaFree {
        void operator()(unsigned char* arena) const noexcept { database::FreeLarge(arena); }
    };
    std::unique_ptr<unsigned char[], ArenaFree> arena_;
    std::size_t capacity_ = 0;
    // The bytes taken from its start: the texts, one after another, and the bytes between them,
    // which are written too.
    std::size_t used_ = 0;
    std::vector<ListEntry, database::LargeAllocator<ListEntry>> entries_;
    // How many of them are kept as UTF-16.
    std::size_t wideCount_ = 0;
    std::size_t sortedCount_ = 0;
    // Room was taken up front and its unused end is not yet given back.
    bool roomReserved_ = false;
};

} // namespace orvane::catalogue

#include "catalogue/title_store.h"

#include "catalogue/ansi_text.h"
#include "catalogue/list_order.h"
#include "catalogue/title_finder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

namespace orvane::catalogue
{

namespace
{

// The least room the arena takes, when a catalogue's first title arrives: some thirteen hundred
// titles.
constexpr std::size_t kFirstArenaBytes = std::size_t{1} << 16;
// The most room taken up front: a catalogue of some seven million titles. An index file larger
// than that (a damaged or sparse one) is not taken at its word; its titles take room as they
// come.
constexpr std::size_t kMostEntriesReserved = std::size_t{8} << 20;
constexpr std::size_t kMostBytesReserved = std::size_t{256} << 20;
// An entry's offset has 32 bits.
constexpr std::size_t kMostArenaBytes = std::size_t{1} << 32;

} // namespace

void TitleStore::Grow(std::size_t bytes)
{
    if (bytes <= capacity_)
        return;
    if (bytes > kMostArenaBytes)
        throw std::bad_alloc();
    const std::size_t size =
        std::min(std::max({bytes, capacity_ * 2, kFirstArenaBytes}), kMostArenaBytes);
    std::unique_ptr<unsigned char[], ArenaFree> grown(
        static_cast<unsigned char*>(database::AllocateLarge(size)));
    if (grown == nullptr)
        throw std::bad_alloc();
    if (used_ > 0)
        std::memcpy(grown.get(), arena_.get(), used_);
    arena_ = std::move(grown);
    capacity_ = size;
}

std::size_t TitleStore::Reserve(std::size_t bytes, std::size_t alignment)
{
    const std::size_t skip = (alignment - used_ % alignment) % alignment;
    const std::size_t taken = std::max<std::size_t>(bytes, 1);
    Grow(used_ + skip + taken);
    // The bytes skipped, and the one byte of an empty title, are written, so that the search,
    // which reads the arena from end to end, reads nothing left unwritten.
    std::fill_n(ArenaAt(used_), skip, 0);
    const std::size_t offset = used_ + skip;
    if (bytes == 0)
        *ArenaAt(offset) = 0;
    used_ = offset + taken;
    return offset;
}

void TitleStore::Added(const ListEntry& entry)
{
    entries_.push_back(entry);
    wideCount_ += entry.wide;
}

void TitleStore::Append(QStringView text)
{
    const auto length = static_cast<std::size_t>(text.size());
    const std::size_t bytes = Reserve(length, 1);
    if (EncodeAnsi(text, reinterpret_cast<char*>(ArenaAt(bytes)))) {
        Added(ListEntry::OfBytes(bytes, length));
        return;
    }
    // A character outside the code page: the entry is kept in UTF-16. The bytes reserved stay
    // unused, cleared so that they hold nothing unwritten.
    std::fill_n(ArenaAt(bytes), length, 0);
    const std::size_t units = Reserve(length * sizeof(char16_t), alignof(char16_t));
    std::memcpy(ArenaAt(units), text.utf16(), length * sizeof(char16_t));
    Added(ListEntry::OfUnits(units, length));
}

void TitleStore::AppendAnsi(std::string_view bytes)
{
    const std::size_t stored = Reserve(bytes.size(), 1);
    std::copy(bytes.begin(), bytes.end(), ArenaAt(stored));
    Added(ListEntry::OfBytes(stored, bytes.size()));
}

void TitleStore::AppendRowsOf(const TitleStore& from, std::span<const int> rows)
{
    entries_.reserve(entries_.size() + rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The rows of a sorted list lie far apart in memory: ask for the texts some rows ahead.
        if (i + kReadAhead < rows.size()) {
            PrefetchText(from.Texts(),
                         from.entries_[static_cast<std::size_t>(rows[i + kReadAhead])]);
        }
        const ListEntry entry = from.entries_[static_cast<std::size_t>(rows[i])];
        const std::size_t stored = Reserve(entry.Size(), entry.wide ? alignof(char16_t) : 1);
        // Read once the room is had: the arena may have moved, when `from` is this store.
        std::memcpy(ArenaAt(stored), from.Texts().Of(entry), entry.Size());
        Added(entry.wide ? ListEntry::OfUnits(stored, entry.length)
                         : ListEntry::OfBytes(stored, entry.length));
    }
}

void TitleStore::ReserveRoom(std::size_t count, std::size_t bytes)
{
    count = std::min(count, kMostEntriesReserved);
    bytes = std::min(bytes, kMostBytesReserved);
    try {
        entries_.reserve(entries_.size() + count);
    } catch (const std::bad_alloc&) {
        // Room up front is only a help: without it the entries grow as they come.
    }
    try {
        Grow(used_ + bytes);
    } catch (const std::bad_alloc&) {
        // As for the entries.
    }
    roomReserved_ = true;
}

// The room taken up front for a catalogue costs nothing until written, but the huge page that
// holds the last title or the last entry is held whole: the rest of it is given back. Only once
// for each room taken, so that a catalogue filled an entry at a time makes no call to the system
// for it.
void TitleStore::ReleaseUnusedRoom()
{
    if (!roomReserved_)
        return;
    roomReserved_ = false;
    database::ReleaseUnused(ArenaAt(used_), capacity_ - used_);
    database::ReleaseUnused(entries_.data() + entries_.size(),
                            (entries_.capacity() - entries_.size()) * sizeof(ListEntry));
}

void TitleStore::Swap(TitleStore& other) noexcept
{
    std::swap(arena_, other.arena_);
    std::swap(capacity_, other.capacity_);
    std::swap(used_, other.used_);
    entries_.swap(other.entries_);
    std::swap(wideCount_, other.wideCount_);
    std::swap(sortedCount_, other.sortedCount_);
    std::swap(roomReserved_, other.roomReserved_);
}

void TitleStore::Clear()
{
    entries_.clear();
    entries_.shrink_to_fit();
    wideCount_ = 0;
    arena_.reset();
    capacity_ = 0;
    used_ = 0;
    sortedCount_ = 0;
    roomReserved_ = false;
}

QString TitleStore::Text(std::size_t row, std::size_t most) const
{
    const ListEntry& entry = entries_[row];
    const std::size_t length = std::min<std::size_t>(entry.length, most);
    const EntryTexts texts = Texts();
    if (!entry.wide)
        return FromAnsi({reinterpret_cast<const char*>(texts.Bytes(entry)), length});
    return QString(reinterpret_cast<const QChar*>(texts.Units(entry)),
                   static_cast<qsizetype>(length));
}

void TitleStore::SortNewEntries()
{
    // Catalogues mostly arrive in order already; then neither sorting nor merging moves anything.
    const FoldedLess less(Texts());
    const auto middle = entries_.begin() + static_cast<std::ptrdiff_t>(sortedCount_);
    if (!std::is_sorted(middle, entries_.end(), less))
        SortByFoldedText({middle, entries_.end()}, Texts());
    if (middle != entries_.begin() && middle != entries_.end() && less(*middle, *(middle - 1)))
        std::inplace_merge(entries_.begin(), middle, entries_.end(), less);
    sortedCount_ = entries_.size();
}

std::vector<int> TitleStore::FindFolded(std::u16string_view folded) const
{
    std::vector<int> rows;
    const FoldedFinder finder(folded, Texts());
    if (entries_.size() < kScanInMemoryOrder) {
        finder.FindIn(entries_, rows);
        return rows;
    }
    const std::array<TextRun, 1> runs{TextRun(arena_.get(), used_)};
    finder.FindIn(entries_, runs, wideCount_, rows);
    return rows;
}

} // namespace orvane::catalogue

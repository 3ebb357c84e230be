#include "catalogue/title_store.h"

#include "catalogue/ansi_text.h"
#include "catalogue/list_order.h"
#include "catalogue/title_finder.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace orvane::catalogue
{

namespace
{

// Bytes per block: 64 KiB, some thirteen hundred titles, for the first 2 MiB of a catalogue; 2 MiB,
// a huge page, for one longer than that. A longer title gets a block of its own.
constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;
constexpr std::size_t kSmallBlocks = kLargeBlockBytes / kBlockBytes;
// The most room taken up front: a catalogue of some seven million titles. An index file larger
// than that (a damaged or sparse one) is not taken at its word; its titles take room as they
// come.
constexpr std::size_t kMostEntriesReserved = std::size_t{8} << 20;
constexpr std::size_t kMostBytesReserved = std::size_t{256} << 20;

} // namespace

char* TitleStore::Reserve(std::size_t bytes, std::size_t alignment)
{
    const std::size_t skip =
        (alignment - reinterpret_cast<std::uintptr_t>(free_) % alignment) % alignment;
    if (free_ == nullptr || freeCount_ < skip + bytes) {
        // A new block starts aligned for any entry.
        const std::size_t size =
            std::max(bytes, blocks_.size() < kSmallBlocks ? kBlockBytes : kLargeBlockBytes);
        auto* const block = static_cast<char*>(AllocateLarge(size));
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

void TitleStore::Added(const ListEntry& entry)
{
    entries_.push_back(entry);
    wideCount_ += entry.wide;
}

void TitleStore::Append(QStringView text)
{
    const auto length = static_cast<std::size_t>(text.size());
    char* const bytes = Reserve(length, 1);
    if (EncodeAnsi(text, bytes)) {
        Added(ListEntry::OfBytes(bytes, static_cast<std::uint32_t>(length), Count()));
        return;
    }
    // A character outside the code page: the entry is kept in UTF-16. The bytes reserved stay
    // unused, cleared so that they hold nothing unwritten.
    std::fill_n(bytes, length, '\0');
    auto* const units = reinterpret_cast<char16_t*>(Reserve(length * 2, alignof(char16_t)));
    const auto* from = reinterpret_cast<const char16_t*>(text.utf16());
    std::copy(from, from + length, units);
    Added(ListEntry::OfUnits(units, static_cast<std::uint32_t>(length), Count()));
}

void TitleStore::AppendAnsi(std::string_view bytes)
{
    char* const stored = Reserve(bytes.size(), 1);
    std::copy(bytes.begin(), bytes.end(), stored);
    Added(ListEntry::OfBytes(stored, static_cast<std::uint32_t>(bytes.size()), Count()));
}

void TitleStore::AppendRowsOf(const TitleStore& from, std::span<const int> rows)
{
    entries_.reserve(entries_.size() + rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The rows of a sorted list lie far apart in memory: ask for the texts some rows ahead.
        if (i + kReadAhead < rows.size())
            PrefetchText(from.entries_[static_cast<std::size_t>(rows[i + kReadAhead])]);
        const ListEntry& entry = from.entries_[static_cast<std::size_t>(rows[i])];
        char* const stored = Reserve(entry.Size(), entry.wide ? alignof(char16_t) : 1);
        std::copy_n(static_cast<const char*>(entry.text), entry.Size(), stored);
        Added(entry.wide ? ListEntry::OfUnits(reinterpret_cast<const char16_t*>(stored),
                                              entry.length, Count())
                         : ListEntry::OfBytes(stored, entry.length, Count()));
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
    if (bytes > freeCount_) {
        blocks_.reserve(blocks_.size() + 1); // so that the block, once had, is kept
        if (auto* const block = static_cast<char*>(AllocateLarge(bytes))) {
            blocks_.push_back({std::unique_ptr<char[], BlockFree>(block), 0});
            free_ = block;
            freeCount_ = bytes;
        }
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
    ReleaseUnused(free_, freeCount_);
    ReleaseUnused(entries_.data() + entries_.size(),
                  (entries_.capacity() - entries_.size()) * sizeof(ListEntry));
}

void TitleStore::Clear()
{
    entries_.clear();
    entries_.shrink_to_fit();
    wideCount_ = 0;
    blocks_.clear();
    free_ = nullptr;
    freeCount_ = 0;
    sortedCount_ = 0;
    roomReserved_ = false;
}

QString TitleStore::Text(std::size_t row, std::size_t most) const
{
    const ListEntry& entry = entries_[row];
    const std::size_t length = std::min<std::size_t>(entry.length, most);
    if (!entry.wide)
        return FromAnsi({reinterpret_cast<const char*>(entry.Bytes()), length});
    return QString(reinterpret_cast<const QChar*>(entry.Units()), static_cast<qsizetype>(length));
}

void TitleStore::SortNewEntries()
{
    // Catalogues mostly arrive in order already; then neither sorting nor merging moves anything.
    const auto middle = entries_.begin() + static_cast<std::ptrdiff_t>(sortedCount_);
    if (!std::is_sorted(middle, entries_.end(), FoldedLess))
        SortByFoldedText({middle, entries_.end()});
    if (middle != entries_.begin() && middle != entries_.end() &&
        FoldedLess(*middle, *(middle - 1)))
        std::inplace_merge(entries_.begin(), middle, entries_.end(), FoldedLess);
    sortedCount_ = entries_.size();
}

std::vector<int> TitleStore::FindFolded(std::u16string_view folded) const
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

} // namespace orvane::catalogue

// The title search over a large catalogue in memory order (title_finder.h): the memory that holds
// the titles is read from end to end, where the text stands is marked in a bitmap, and only the
// entries over a mark are then checked.

#include "catalogue/key_pair_search.h"
#include "catalogue/title_finder.h"
#include "database/parallel_jobs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <functional>

namespace orvane::catalogue
{

// A bit for each slot of 64 bytes of memory, set where a place in the slot begins the wanted
// text. The bits are taken by the slot's address modulo their number, which is chosen from the
// bytes searched, so that the slots of one run mostly have bits of their own; slots far apart may
// share one, and so a set bit tells only that the entries over it are worth a check.
struct FoldedFinder::HitSlots {
    static constexpr unsigned kSlotShift = 6;
    static constexpr std::size_t kFewestBits = std::size_t{1} << 12;
    static constexpr std::size_t kMostBits = std::size_t{1} << 24;

    explicit HitSlots(std::size_t bytes)
        : mask(std::bit_ceil(std::clamp(bytes >> kSlotShift, kFewestBits, kMostBits)) - 1),
          words((mask + 1) / 64)
    {
    }

    std::size_t Slot(std::uintptr_t address) const { return (address >> kSlotShift) & mask; }

    // Safe from two threads at once.
    void Mark(const unsigned char* place)
    {
        const std::size_t slot = Slot(reinterpret_cast<std::uintptr_t>(place));
        std::atomic_ref<std::uint64_t>(words[slot / 64])
            .fetch_or(std::uint64_t{1} << (slot % 64), std::memory_order_relaxed);
        any.store(true, std::memory_order_relaxed);
    }

    // Whether any slot from that of `first` to that of `last` is marked: the bits of a title's
    // slots are taken from one or two words at once, without a branch that would go either way
    // from one title to the next.
    bool AnyMarked(std::uintptr_t first, std::uintptr_t last) const
    {
        const std::uintptr_t from = first >> kSlotShift;
        const std::uintptr_t after = (last >> kSlotShift) - from; // slots after the first
        if (after >= 64) {
            for (std::uintptr_t slot = from; slot <= from + after; ++slot) {
                if ((words[(slot & mask) / 64] >> (slot % 64) & 1) != 0)
                    return true;
            }
            return false;
        }
        const std::size_t slot = from & mask;
        const std::size_t word = slot / 64;
        const std::size_t bit = slot % 64;
        // The bits from the first slot's on, those of the next word after this word's (none when
        // the first slot's bit is the word's first).
        const std::uint64_t bits =
            words[word] >> bit | (words[(word + 1) & (words.size() - 1)] << 1) << (63 - bit);
        return (bits & ((std::uint64_t{2} << after) - 1)) != 0;
    }

    std::size_t mask;
    std::vector<std::uint64_t> words;
    std::atomic<bool> any{false};
};

namespace
{

// A part of a run to scan: the places from `from` up to `to`, in a run that ends at `end`.
struct RunPart {
    const unsigned char* from;
    const unsigned char* to;
    const unsigned char* end;
};

} // namespace

void FoldedFinder::MarkMatches(const unsigned char* from, const unsigned char* to,
                               const unsigned char* end, HitSlots& slots) const
{
    // The scan looks for the keys of the first two characters: the text has two, and each has
    // one key.
    assert(keyCount_ == 2 && wanted_.size() >= 2);
    const std::size_t size = wanted_.size();
    if (static_cast<std::size_t>(end - from) < size)
        return;
    // The places before `stop` leave room for the whole text before the run's end (and so for the
    // byte after each place, which the search reads).
    const auto stop = static_cast<std::size_t>(std::min(to, end - size + 1) - from);
    const auto length = static_cast<std::size_t>(end - from);
    std::array<std::size_t, 8 * kKeyPairStep> places;
    for (std::size_t at = 0; at < stop;) {
        const std::size_t found =
            KeyPairPlaces(from, at, stop, length, keys_, places.data(), places.size());
        for (std::size_t i = 0; i < found; ++i) {
            if (starts_[from[places[i]]] && MatchesAt(from + places[i], 0))
                slots.Mark(from + places[i]);
        }
    }
}

void FoldedFinder::CheckEntries(std::span<const ListEntry> entries, std::size_t first,
                                std::size_t last, const HitSlots& slots,
                                std::vector<int>& rows) const
{
    // The entries worth a check have their texts, scattered in memory, asked for as soon as they
    // are met, and are checked some entries worth a check later, in the order met, so that the
    // reads overlap.
    struct Pending {
        const ListEntry* entry;
        std::size_t row;
    };
    std::array<Pending, kReadAhead> pending{};
    std::size_t oldest = 0;
    std::size_t waiting = 0;
    const auto settle = [this, &rows](const Pending& check) {
        const ListEntry& entry = *check.entry;
        if (entry.wide ? FoundInUnits(entry) : FoundInBytes(entry))
            rows.push_back(static_cast<int>(check.row));
    };
    const std::size_t size = wanted_.size();
    for (std::size_t row = first; row < last; ++row) {
        const ListEntry& entry = entries[row];
        if (entry.length < size)
            continue;
        const auto text = reinterpret_cast<std::uintptr_t>(texts_.Of(entry));
        if (!entry.wide && !slots.AnyMarked(text, text + (entry.length - size)))
            continue;
        PrefetchText(texts_, entry);
        if (waiting == pending.size()) {
            settle(pending[oldest]);
            pending[oldest] = {&entry, row};
            oldest = (oldest + 1) % pending.size();
        } else {
            pending[(oldest + waiting++) % pending.size()] = {&entry, row};
        }
    }
    for (std::size_t i = 0; i < waiting; ++i)
        settle(pending[(oldest + i) % pending.size()]);
}

void FoldedFinder::FindIn(std::span<const ListEntry> entries, std::span<const TextRun> runs,
                          std::size_t wideEntries, std::vector<int>& rows) const
{
    // An empty text is in every entry, and a text whose first two characters give no keys would
    // be found at too many places for the marks to help: those entry by entry.
    if (keyCount_ < 2) {
        FindIn(entries, rows);
        return;
    }
    const bool twoThreads = entries.size() >= kSearchOnTwoThreads;

    // The runs, split into two parts of about as many bytes, one for each thread.
    std::size_t bytes = 0;
    for (const TextRun& run : runs)
        bytes += run.size();
    HitSlots slots(bytes);
    std::array<std::vector<RunPart>, 2> parts;
    std::size_t before = 0; // the bytes of the runs before this one
    for (const TextRun& run : runs) {
        const unsigned char* const begin = run.data();
        const unsigned char* const end = begin + run.size();
        const std::size_t half = bytes / 2;
        if (before + run.size() <= half) {
            parts[0].push_back({begin, end, end});
        } else if (before >= half) {
            parts[1].push_back({begin, end, end});
        } else {
            const unsigned char* const split = begin + (half - before);
            parts[0].push_back({begin, split, end});
            parts[1].push_back({split, end, end});
        }
        before += run.size();
    }
    const auto scan = [this, &slots](const std::vector<RunPart>& part) {
        return [this, &slots, &part] {
            for (const RunPart& piece : part)
                MarkMatches(piece.from, piece.to, piece.end, slots);
        };
    };
    const std::array<std::function<void()>, 2> scans{scan(parts[0]), scan(parts[1])};
    database::RunJobs(scans, twoThreads);
    if (!slots.any.load(std::memory_order_relaxed) && wideEntries == 0)
        return;

    // The entries, in two halves whose rows are joined in order.
    const std::size_t middle = entries.size() / 2;
    std::vector<int> later;
    const std::array<std::function<void()>, 2> checks{
        [&] { CheckEntries(entries, 0, middle, slots, rows); },
        [&] { CheckEntries(entries, middle, entries.size(), slots, later); }};
    database::RunJobs(checks, twoThreads);
    rows.insert(rows.end(), later.begin(), later.end());
}

} // namespace orvane::catalogue

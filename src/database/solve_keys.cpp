/*
 * Numbers the distinct solves of one index's lines. ReadSolve parses a line's file, offset and
 * block count, turns the file name into a number through FileOf, and finds or adds the solve in an
 * open-addressing table. SolveOf puts a direct-mapped cache in front of it, keyed by the line's
 * first 32 bytes. Expect has to run before SolveOf for the cache to be used.
 */
#include "solve_keys.h"

#include "index_record.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace orvane::database
{
namespace
{

// The characters of a line's columns that the line reaches.
std::string_view Columns(std::string_view line, std::size_t start, std::size_t width)
{
    return start < line.size() ? line.substr(start, width) : std::string_view();
}

// The 32 bytes copied as a cache key reach past the block count's last column, so two lines with
// equal keys have equal fields.
static_assert(sizeof(std::array<std::uint64_t, 4>) >=
              index_columns::kBlockCountStart + index_columns::kBlockCountWidth);

} // namespace

std::size_t SolveKeys::FileOf(std::string_view named)
{
    // The empty check keeps an empty first name from matching the initially empty lastFile_ before
    // any number exists.
    if (named == lastFile_ && !fileNames_.empty()) {
        return lastFileNumber_;
    }
    auto number = fileNumbers_.find(named);
    if (number == fileNumbers_.end()) {
        number = fileNumbers_.emplace(std::string(named), fileNames_.size()).first;
        fileNames_.emplace_back(named);
    }
    lastFile_ = named;
    lastFileNumber_ = number->second;
    return lastFileNumber_;
}

void SolveKeys::Expect(std::uint64_t lines)
{
    // From 64 places to 8,192 (320 KiB), about one for each line.
    recentSolveBits_ = std::clamp(static_cast<int>(std::bit_width(lines)), 6, 13);
    recentSolves_.assign(std::size_t{1} << recentSolveBits_, RecentSolve{});
}

std::uint32_t SolveKeys::SolveOf(std::string_view line)
{
    if (line.size() < sizeof(RecentSolve::columns) || recentSolves_.empty()) {
        return ReadSolve(line);
    }
    RecentSolve recent;
    std::memcpy(recent.columns.data(), line.data(), sizeof(recent.columns));
    std::uint64_t mixed = 0;
    for (const std::uint64_t word : recent.columns) {
        mixed = (mixed ^ word) * 0x9E3779B97F4A7C15ULL;
    }
    // The top recentSolveBits_ bits of the mix pick the place.
    RecentSolve& cached = recentSolves_[mixed >> (64 - recentSolveBits_)];
    if (cached.solveAfter != 0 &&
        ((cached.columns[0] ^ recent.columns[0]) | (cached.columns[1] ^ recent.columns[1]) |
         (cached.columns[2] ^ recent.columns[2]) | (cached.columns[3] ^ recent.columns[3])) == 0) {
        return cached.solveAfter - 1;
    }
    const std::uint32_t solve = ReadSolve(line);
    recent.solveAfter = solve + 1;
    cached = recent;
    return solve;
}

std::uint32_t SolveKeys::ReadSolve(std::string_view line)
{
    using namespace index_columns;
    std::string_view named = Columns(line, kDataFileStart, kDataFileWidth);
    while (!named.empty() && named.back() == ' ') {
        named.remove_suffix(1);
    }
    const DistinctSolve solve{FileOf(named),
                              ReadNumberField(Columns(line, kOffsetStart, kOffsetWidth)),
                              ReadNumberField(Columns(line, kBlockCountStart, kBlockCountWidth))};
    // The table grows before it passes half full. Once 512 solves are held in 1024 slots, the next
    // line grows it to 2048, as 513*2 exceeds 1024.
    if ((solves_.size() + 1) * 2 > solveSlots_.size()) {
        GrowSolveSlots();
    }
    std::uint32_t& slot = SlotOf(solve);
    if (slot == 0) {
        assert(solves_.size() < UINT32_MAX);
        solves_.push_back(solve);
        slot = static_cast<std::uint32_t>(solves_.size());
    }
    return slot - 1;
}

std::uint32_t& SolveKeys::SlotOf(const DistinctSolve& solve)
{
    const std::size_t mask = solveSlots_.size() - 1;
    // Linear probing. The mask works because the size stays a power of two, and the loop ends
    // because the table is never more than half full.
    for (std::size_t at = DistinctSolveHash()(solve) & mask;; at = (at + 1) & mask) {
        std::uint32_t& slot = solveSlots_[at];
        if (slot == 0 || solves_[slot - 1] == solve) {
            return slot;
        }
    }
}

void SolveKeys::GrowSolveSlots()
{
    solveSlots_.assign(solveSlots_.size() * 2, 0);
    for (std::size_t place = 0; place < solves_.size(); ++place) {
        SlotOf(solves_[place]) = static_cast<std::uint32_t>(place + 1);
    }
}

} // namespace orvane::database

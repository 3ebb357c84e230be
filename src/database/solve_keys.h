#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::database
{

// One distinct solve: its data file and where its blocks are.
struct DistinctSolve {
    std::size_t file = 0; // a data file's number
    std::int64_t offset = 0;
    std::int64_t blockCount = 0;
    bool operator==(const DistinctSolve&) const = default;
};

// A hash of a solve's place, for the tables of distinct solves (a multiply-xorshift mix).
struct DistinctSolveHash {
    std::size_t operator()(const DistinctSolve& solve) const
    {
        const std::uint64_t mixed =
            ((solve.file * 0x9E3779B97F4A7C15ULL) ^ static_cast<std::uint64_t>(solve.offset) ^
             (static_cast<std::uint64_t>(solve.blockCount) << 40)) *
            0xBF58476D1CE4E5B9ULL;
        return static_cast<std::size_t>(mixed >> 20);
    }
};

// The distinct solves the lines of one index point at, each known by the columns of the line that
// say where it is (data file, offset, block count) and numbered from 0 in the order first met.
class SolveKeys final
{
public:
    // Makes room for the solves of lines read before, for an index of about `lines` lines: a
    // small index takes a small cache. Until then every line's columns are read.
    void Expect(std::uint64_t lines);
    // The solve the line points at.
    std::uint32_t SolveOf(std::string_view line);
    // The data files the lines name, as they name them, numbered in the order first met.
    const std::vector<std::string>& FileNames() const { return fileNames_; }
    // The distinct solves, `file` a number in FileNames().
    const std::vector<DistinctSolve>& Solves() const { return solves_; }

private:
    // The line's solve, from its columns.
    std::uint32_t ReadSolve(std::string_view line);
    std::size_t FileOf(std::string_view named);
    // The slot that holds the solve, or the empty one where it goes.
    std::uint32_t& SlotOf(const DistinctSolve& solve);
    void GrowSolveSlots();

    std::vector<std::string> fileNames_;
    std::vector<DistinctSolve> solves_;
    // 1 + a place in `solves_`, for each slot of an open-addressing table; 0 for an empty slot.
    std::vector<std::uint32_t> solveSlots_ = std::vector<std::uint32_t>(1024);
    std::map<std::string, std::size_t, std::less<>> fileNumbers_;
    // The solves of lines read before, by the first columns of their line, where the data file,
    // the offset and the block count stand: a line of a solve that many lines share finds it here
    // without reading its numbers (a direct-mapped cache; a line whose place another took reads
    // its columns again).
    struct RecentSolve {
        std::array<std::uint64_t, 4> columns{};
        std::uint32_t solveAfter = 0; // 1 + the solve; 0 for an empty place
    };
    std::vector<RecentSolve> recentSolves_;
    int recentSolveBits_ = 0; // the cache holds 2 to this power places
    std::string lastFile_;    // the data file the line before named, and its number
    std::size_t lastFileNumber_ = 0;
};

} // namespace orvane::database

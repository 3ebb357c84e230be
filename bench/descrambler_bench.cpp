// DescrambleBlock over the blocks of the largest solve, beside copying the same blocks with
// memcpy: copying is the most any pass over the bytes can hope for.

#include "bench_support.h"
#include "database/descrambler.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace orvane::bench
{
namespace
{

using database::kBlockSize;

// This count must agree with the "99 blocks" in kRow.
constexpr std::size_t kBlocks = 99;
constexpr std::string_view kRow = "DescrambleBlock, 99 blocks";

std::vector<char> StoredBlocks()
{
    std::vector<char> bytes(kBlocks * kBlockSize);
    // A linear congruential generator with a fixed seed gives the same bytes on every run. Only
    // the top 8 bits are kept, since the low bits of such a generator repeat with short periods.
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

void Descramble(benchmark::State& state)
{
    std::vector<char> blocks = StoredBlocks();
    for (auto _ : state) {
        for (std::size_t b = 0; b < kBlocks; ++b) {
            // Blocks are descrambled in place, so each iteration works on the previous iteration's
            // output.
            database::DescrambleBlock(database::Block(blocks.data() + b * kBlockSize, kBlockSize));
        }
        benchmark::DoNotOptimize(blocks.data());
        // These two calls keep the compiler from dropping the writes, which are otherwise never
        // read.
        benchmark::ClobberMemory();
    }
    // Each iteration processes 99 × kBlockSize bytes, the same count Copy reports, so the two
    // throughputs compare directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(blocks.size()));
    // The descrambler's throughput is held to at least half of memcpy's.
    TargetRatioAtLeast(state, 0.5);
}

void Copy(benchmark::State& state)
{
    const std::vector<char> blocks = StoredBlocks();
    std::vector<char> copy(blocks.size());
    for (auto _ : state) {
        for (std::size_t b = 0; b < kBlocks; ++b) {
            std::memcpy(copy.data() + b * kBlockSize, blocks.data() + b * kBlockSize, kBlockSize);
        }
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(blocks.size()));
}

// Running this initializer at static initialization registers both benchmarks before main starts
// them.
[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark(FigureName(kRow, "DescrambleBlock").c_str(), Descramble)
        ->UseRealTime();
    benchmark::RegisterBenchmark(BaselineName(kRow, "memcpy").c_str(), Copy)->UseRealTime();
    return true;
}();

} // namespace
} // namespace orvane::bench

#pragma once

#include "source_layout.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::tools
{

// The sample database's make-up: titles per collection, and the titles both collections hold
// (with a different solve in each), which stand in collection 2 after its own titles.
inline constexpr std::size_t kSampleAtoKCount = 319;
inline constexpr std::size_t kSampleLtoZCount = 403;
const std::vector<std::string>& SampleSharedTitles();

// A small generator of its own, so that the sample comes out the same on every machine.
class SampleRandom final
{
public:
    explicit SampleRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // From 0 to bound - 1; bound > 0.
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }
    // From low to high, both included.
    std::size_t Between(std::size_t low, std::size_t high) { return low + Below(high - low + 1); }

private:
    std::uint64_t state_;
};

// The invented sample database, the same every time: collection 1 holds titles A to K in no
// particular order, collection 2 titles L to Z in order, then the shared titles. A few titles
// carry Windows-1252 letters above 127; two solves take the full 99 blocks.
SourceDatabase GenerateSample();

// A walkthrough of about `length` bytes (never more, unless the few opening lines are longer)
// with CR LF line ends, whose last block neither starts nor ends with a blank.
std::string SampleWalkthrough(const std::string& title, std::size_t length, SampleRandom& random);

// Writes the sample as a source folder in `outDir`/source and packs that folder into
// `outDir`/db. Any warning of the pack is a failure: the sample must load exactly as written.
bool WriteSampleDatabase(const std::filesystem::path& outDir, Diagnostics& diagnostics);

} // namespace orvane::tools

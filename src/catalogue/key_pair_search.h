#pragma once

// The vector search that the title finder's scans share: a first-and-second-byte search for the
// places where two given bytes stand one after the other, letter case ignored by setting bit 5
// (the bit that tells small letters from capitals) of every byte before comparing. Built for the
// processor's widest vectors the program knows (vector_clones.h), with a plain loop for the rest.

#include <array>
#include <cstddef>

namespace orvane::catalogue
{

// The bytes looked for, bit 5 set.
using KeyPair = std::array<unsigned char, 2>;

// The most places one call may find: a caller's room for them holds at least this many.
inline constexpr std::size_t kKeyPairStep = 32;

// Writes to `places` the places from `at` up to `stop` (exclusive) whose byte and the byte after
// it, bit 5 set, are the keys, in order, and returns how many; at most `room` of them (kKeyPairStep
// or more), and `at` is moved past the places looked at: call again while `at` is before `stop`.
// Reads no byte at or after `end`, which must lie past `stop`: the byte after every place looked
// at is there to read.
std::size_t KeyPairPlaces(const unsigned char* bytes, std::size_t& at, std::size_t stop,
                          std::size_t end, KeyPair keys, std::size_t* places, std::size_t room);

} // namespace orvane::catalogue

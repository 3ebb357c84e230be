#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::database
{

inline constexpr std::size_t kBlockSize = 1024;

// The one byte every stored byte of both data files is XORed with.
inline constexpr std::uint8_t ScrambleKey = 0xB5;

using Block = std::span<char, kBlockSize>;

// Turns a block read from a data file back into text, in place: every byte is XORed with the
// key, and a byte that becomes 0 becomes a blank.
void DescrambleBlock(Block block);

// The stored form of a plain block: every byte XORed with the key. Used to write data files.
void ScrambleBlock(Block block);

} // namespace orvane::database

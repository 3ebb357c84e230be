#include "descrambler.h"

#include "vector_clones.h"

namespace orvane::database
{

ORVANE_VECTOR_CLONES void DescrambleBlock(Block block)
{
    // Written without branches so that the compiler handles many bytes at a time: a byte that
    // comes out as 0 takes the blank's bit, and every other byte keeps its value.
    for (char& c : block) {
        const auto plain = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ ScrambleKey);
        c = static_cast<char>(plain | (plain == 0 ? ' ' : 0));
    }
}

void ScrambleBlock(Block block)
{
    for (char& c : block) {
        c = static_cast<char>(static_cast<unsigned char>(c) ^ ScrambleKey);
    }
}

} // namespace orvane::database

#include "descrambler.h"

namespace orvane::database
{

// Where the compiler can build the loop twice, once for processors with 32-byte vector
// instructions and once for the rest, the program picks the one that fits when it starts.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define ORVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef ORVANE_VECTOR_CLONES
#define ORVANE_VECTOR_CLONES
#endif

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

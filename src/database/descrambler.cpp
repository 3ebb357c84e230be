#include "descrambler.h"

namespace orvane::database
{

void DescrambleBlock(Block block)
{
    // Written without branches so that the compiler handles many bytes at a time.
    for (char& c : block) {
        const auto plain = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ ScrambleKey);
        c = static_cast<char>(plain == 0 ? ' ' : plain);
    }
}

void ScrambleBlock(Block block)
{
    for (char& c : block) {
        c = static_cast<char>(static_cast<unsigned char>(c) ^ ScrambleKey);
    }
}

} // namespace orvane::database

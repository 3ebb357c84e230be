/*
 * Checks that DescrambleBlock undoes the XOR with ScrambleKey that ScrambleBlock applies, with one
 * exception: a byte that decodes to NUL comes out as a blank.
 */
#include "database/descrambler.h"

#include <array>
#include <gtest/gtest.h>

namespace orvane::database
{
namespace
{

using Bytes = std::array<char, kBlockSize>;

TEST(DescrambleBlockTest, KeyBytesBecomeBlanks)
{
    Bytes block;
    // A byte equal to the key XORs to NUL, so this tests the NUL-to-blank rule across a whole
    // block.
    block.fill(static_cast<char>(ScrambleKey));
    DescrambleBlock(block);
    for (char c : block) {
        ASSERT_EQ(c, ' ');
    }
}

TEST(DescrambleBlockTest, LineEndsStayLineEnds)
{
    Bytes block;
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>((i % 2 == 0 ? '\r' : '\n') ^ ScrambleKey);
    }
    DescrambleBlock(block);
    for (std::size_t i = 0; i < block.size(); ++i) {
        ASSERT_EQ(block[i], i % 2 == 0 ? '\r' : '\n') << "at " << i;
    }
}

TEST(DescrambleBlockTest, UndoesScramblingExceptNulBecomesBlank)
{
    Bytes plain;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<char>(i % 256); // every byte value, NUL included, four times
    }
    Bytes block = plain;
    ScrambleBlock(block);
    // Guards against a ScrambleBlock that leaves the bytes alone, which would let the round trip
    // pass without testing anything.
    EXPECT_NE(block, plain);
    DescrambleBlock(block);
    for (std::size_t i = 0; i < block.size(); ++i) {
        ASSERT_EQ(block[i], plain[i] == '\0' ? ' ' : plain[i]) << "at " << i;
    }
}

} // namespace
} // namespace orvane::database

#include "database/ansi_fold.h"
#include "database/text_scan.h"

#include <gtest/gtest.h>
#include <random>

namespace orvane::database
{
namespace
{

// The two-key search relies on no byte folding together with more than one other byte.
TEST(TextScanTest, EveryByteFoldsWithAtMostOneOther)
{
    for (std::size_t folded = 0; folded < kAnsiFold.size(); ++folded) {
        int members = 0;
        for (const unsigned char byte : kAnsiFold) {
            members += byte == folded ? 1 : 0;
        }
        EXPECT_LE(members, 2) << folded;
    }
}

// The vector search finds every match the plain search finds, at every position of texts
// longer than several vector widths, over bytes where case pairs and the rest meet.
TEST(TextScanTest, VectorSearchAgreesWithThePlainSearch)
{
    const std::string alphabet = "aAbB\xe9\xc9\x9a\x8a\xff\x9f\xb5\xdf\r\n ";
    std::mt19937 random(22);
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 200, ' ');
        for (char& c : text) {
            c = alphabet[random() % 4 == 0 ? random() % alphabet.size() : random() % 2];
        }
        std::string pattern(1 + random() % 4, ' ');
        for (char& c : pattern) {
            c = alphabet[random() % alphabet.size() / (random() % 2 + 1)];
        }
        for (const bool matchCase : {false, true}) {
            const TextPattern scan(pattern, matchCase);
            for (std::size_t from = 0; from <= text.size(); from += 7) {
                ASSERT_EQ(scan.Find(text, from), scan.FindPlain(text, from))
                    << text << " / " << pattern << " from " << from;
            }
        }
    }
}

} // namespace
} // namespace orvane::database

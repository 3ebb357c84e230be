/*
 * Checks that ReadIndexRecord cuts an index line into data file name, offset, block count and
 * title purely by column position, and copes with short, empty and malformed lines. A
 * parameterized suite feeds it lines built by Row together with the fields each should give. One
 * more test reads a line made by the fixture's IndexLine, so that the writer and the reader are
 * held to the same layout.
 */
#include "database/index_record.h"
#include "fixture_database.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace orvane::database
{
namespace
{

// One input line and the four fields expected from it; `name` becomes the suffix of the generated
// test's name.
struct RecordCase {
    const char* name;
    std::string line;
    std::string dataFile;
    std::int64_t offset;
    std::int64_t blockCount;
    std::string title;
};

class IndexRecordTest : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(IndexRecordTest, CutsFieldsByColumn)
{
    const RecordCase& c = GetParam();
    const IndexRecord record = ReadIndexRecord(c.line);
    EXPECT_EQ(record.dataFile, c.dataFile);
    EXPECT_EQ(record.offset, c.offset);
    EXPECT_EQ(record.blockCount, c.blockCount);
    EXPECT_EQ(record.title, c.title);
}

// A line from its seven column groups, each padded with blanks to its width (the title is not).
std::string Row(std::string name, std::string offset, std::string blocks, const std::string& title,
                std::string unused1 = "", std::string unused2 = "", std::string unused3 = "")
{
    // Padding or cutting every group to its width puts each field at a fixed column: name at 0,
    // offset at 15, block count at 29 and title at 34 (11+4+7+7+2+3).
    auto cell = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    return cell(std::move(name), 11) + cell(std::move(unused1), 4) + cell(std::move(offset), 7) +
           cell(std::move(unused2), 7) + cell(std::move(blocks), 2) + cell(std::move(unused3), 3) +
           title;
}

// The cut cases rest on those columns. With 30 characters, columns 0 to 29 are kept, so the block
// count is the single column 29 holding "2" and the title is empty. With 17 characters, only
// offset columns 15 and 16 remain, which read as 98.
INSTANTIATE_TEST_SUITE_P(
    Lines, IndexRecordTest,
    ::testing::Values(
        RecordCase{"Full", Row("ibm_a-k.db", "1234567", "12", "Amber Quest"), "ibm_a-k.db", 1234567,
                   12, "Amber Quest"},
        RecordCase{"SixBlanksAndZeroIsFirstBlock", Row("ibm_a-k.db", "      0", " 1", "Alpha"),
                   "ibm_a-k.db", 0, 1, "Alpha"},
        RecordCase{"BlanksInsideDigits", Row("x.db", "1 2 3 4", "9 ", "T"), "x.db", 1234, 9, "T"},
        RecordCase{"StopsAtOtherCharacter", Row("x.db", " 12x456", "7Q", "T"), "x.db", 12, 7, "T"},
        RecordCase{"NoDigitsReadAsZero", Row("x.db", "abcdefg", "--", "T"), "x.db", 0, 0, "T"},
        RecordCase{"UnreadColumnsIgnored",
                   Row("x.db", "   2048", " 3", "T", "ZZZZ", "9999999", "YYY"), "x.db", 2048, 3,
                   "T"},
        RecordCase{"NameHasNoTrailingBlanksButKeepsInnerOnes", Row("my data", "0", "1", "T"),
                   "my data", 0, 1, "T"},
        RecordCase{"TitleKeepsBlanks", Row("x.db", "0", "1", " Two  Blanks  "), "x.db", 0, 1,
                   " Two  Blanks  "},
        RecordCase{"ThirtyCharactersGiveEmptyTitle", Row("x.db", "    512", "2", "").substr(0, 30),
                   "x.db", 512, 2, ""},
        RecordCase{"ShortLineReachesPartOfOffset", Row("x.db", "98", "", "").substr(0, 17), "x.db",
                   98, 0, ""},
        RecordCase{"ShorterThanName", "ibm", "ibm", 0, 0, ""},
        RecordCase{"Empty", "", "", 0, 0, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(IndexRecordTest, ReadsTheLinesTheFixtureWrites)
{
    // Title bytes outside ASCII must come back unchanged.
    std::string line = testing::IndexLine("ibm_l-z.db", 9999999, 99, "Zephyr \xC9t\xE9");
    line.resize(line.size() - 2); // without CR LF
    const IndexRecord record = ReadIndexRecord(line);
    EXPECT_EQ(record.dataFile, "ibm_l-z.db");
    EXPECT_EQ(record.offset, 9999999);
    EXPECT_EQ(record.blockCount, 99);
    EXPECT_EQ(record.title, "Zephyr \xC9t\xE9");
}

} // namespace
} // namespace orvane::database

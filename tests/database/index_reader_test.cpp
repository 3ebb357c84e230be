#include "database/index_reader.h"
#include "database/index_record.h"
#include "fixture_database.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace orvane::database
{
namespace
{

using testing::FixtureDatabase;

constexpr std::size_t kTitleColumn = index_columns::kTitleStart;
// The reader's chunk: lines that cross it are where a search that skips lines can go wrong.
constexpr std::size_t kChunk = std::size_t{256} * 1024;

// The first line whose title is `title`: read line by line, or with the reader passing over the
// lines that cannot be it.
std::optional<std::string> FindTitle(const std::filesystem::path& index, std::string_view title,
                                     bool skipping)
{
    IndexLineReader reader;
    EXPECT_TRUE(reader.Open(index));
    for (;;) {
        const auto line = skipping ? reader.NextLineWith(title, kTitleColumn) : reader.NextLine();
        if (!line) {
            return std::nullopt;
        }
        if (TitleField(*line) == title) {
            return std::string(*line);
        }
    }
}

// A line with the title `title` and a number of its own in the data file column.
std::string Line(int number, std::string_view title, std::string_view end = "\r\n")
{
    std::string prefix = "f" + std::to_string(number);
    prefix.resize(kTitleColumn, ' ');
    return prefix + std::string(title) + std::string(end);
}

// Index lines that stand in the way of a title: it is somewhere in them, but not as a title.
TEST(IndexReaderTest, PassesOverLinesThatHoldTheTitleElsewhere)
{
    struct Case {
        const char* what;
        std::string index;
        std::string title;
        std::optional<std::string> line; // the line found, without its end
    };
    const std::string cut(index_columns::kMaxTitleLength, 'x');
    const std::string shifted = std::string(kTitleColumn - 1, '=') + "Tower"; // a column early
    const std::vector<Case> cases{
        {"inside a longer title", Line(1, "The Tower") + Line(2, "Tower"), "Tower",
         Line(2, "Tower", "")},
        {"a longer title", Line(1, "Towers") + Line(2, "Tower of Doom") + Line(3, "Tower"), "Tower",
         Line(3, "Tower", "")},
        {"in the file column", "Tower" + Line(1, "x").substr(5) + Line(2, "Tower"), "Tower",
         Line(2, "Tower", "")},
        {"a column early", shifted + "\r\n" + shifted + "\n" + shifted, "Tower", std::nullopt},
        // The text stands `kTitleColumn` bytes after a line end, with a short line between.
        {"at the column of no line", "Q\nab\n" + std::string(31, '.') + "Tower\n", "Tower",
         std::nullopt},
        {"in the rest of a cut line", Line(1, cut + Line(2, "Tower", "")) + Line(3, "Tower"),
         "Tower", Line(3, "Tower", "")},
        {"lone CRs", Line(1, "Towe", "\r") + Line(2, "Tower", "\r"), "Tower", Line(2, "Tower", "")},
        {"lone LFs", "\n\n" + Line(1, "Towe", "\n") + Line(2, "Tower", "\n"), "Tower",
         Line(2, "Tower", "")},
        {"last line without its end", Line(1, "Towe") + Line(2, "Tower", ""), "Tower",
         Line(2, "Tower", "")},
        {"first line", Line(1, "Tower") + Line(2, "Tower"), "Tower", Line(1, "Tower", "")},
        {"a cut title", Line(1, "Towe" + cut) + Line(2, "Tower"), "Towe" + cut.substr(4),
         Line(1, "Towe" + cut.substr(4), "")},
        {"too long to be a title", Line(1, "Tower" + cut), "Tower" + cut, std::nullopt},
        {"one character", Line(1, "TT") + Line(2, "T"), "T", Line(2, "T", "")},
        {"no title at all", "short\r\n" + Line(1, "T"), "", "short"},
        {"a line end in the title", Line(1, "To") + Line(2, "wer"), "To\r\n" + Line(2, "wer"),
         std::nullopt},
        {"absent", Line(1, "Tower") + Line(2, "Power"), "Bower", std::nullopt},
    };
    FixtureDatabase db;
    const auto index = db.Db("ibm_a-k.map");
    for (const Case& c : cases) {
        db.Write("ibm_a-k.map", c.index);
        EXPECT_EQ(FindTitle(index, c.title, false), c.line) << c.what;
        EXPECT_EQ(FindTitle(index, c.title, true), c.line) << c.what;
    }
}

// The title's line, and a line before it that holds the title elsewhere, placed so that the first
// chunk ends at each place that matters in them: a line's start, its title column, a CR and its LF.
// A longer title's line is the line the search stops at before it; a title a column early is not.
TEST(IndexReaderTest, FindsTheTitleAcrossTheChunkEnd)
{
    const std::string title = "Dark Empire of the Crystal Caves 2";
    FixtureDatabase db;
    const auto path = db.Db("ibm_a-k.map");
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        const std::string wanted = Line(1, title, end);
        const std::string filler = Line(3, "Filler of the index", end);
        for (const std::string& before :
             {Line(2, title + " - Expansion Pack", end),
              std::string(kTitleColumn - 1, '=').append(title).append(end)}) {
            const std::string tail = before + wanted;
            // Filler lines, then one more as long as it takes for byte `last` of the tail to be
            // the chunk's last; only that line and what follows it are written anew for each.
            std::string fillers;
            while (fillers.size() + 2 * filler.size() + tail.size() + end.size() < kChunk) {
                fillers += filler;
            }
            db.Write("ibm_a-k.map", fillers);
            for (std::size_t last = 0, column = 0; last < tail.size(); ++last, ++column) {
                // The places where the search can go wrong: a line's start and title column, and
                // the bytes around a line end.
                const auto endAt = [&](std::size_t at) {
                    return at < tail.size() && (tail[at] == '\r' || tail[at] == '\n');
                };
                if (last > 0 && endAt(last - 1) && !endAt(last)) {
                    column = 0;
                }
                const bool nearEnd =
                    endAt(last) || endAt(last + 1) || (last > 0 && endAt(last - 1));
                if (!nearEnd && column > 1 &&
                    (column < kTitleColumn - 2 || column > kTitleColumn + 1)) {
                    continue;
                }
                const std::size_t head = kChunk - 1 - last - end.size();
                std::filesystem::resize_file(path, fillers.size());
                db.Append("ibm_a-k.map", std::string(head - fillers.size(), '-')
                                             .append(end)
                                             .append(tail)
                                             .append(Line(4, title, end)));
                ASSERT_EQ(FindTitle(path, title, true), Line(1, title, ""))
                    << end.size() << " " << before.size() << " " << last;
            }
        }
    }
}

// An index that grows while it is read (a file another program keeps appending to) is read as it
// was when it was opened: the reading ends, and with the lines that were there, across the
// reader's chunk too.
TEST(IndexReaderTest, ReadsAGrowingIndexAsItWasWhenOpened)
{
    FixtureDatabase db;
    std::string before;
    int lines = 0;
    while (before.size() < kChunk + kChunk / 2) {
        before += Line(lines, "Title " + std::to_string(lines));
        ++lines;
    }
    db.Write("ibm_a-k.map", before);
    IndexLineReader reader;
    ASSERT_TRUE(reader.Open(db.Db("ibm_a-k.map")));
    int read = 0;
    while (reader.NextLine()) {
        // Every line read adds another at the end of the file.
        db.Append("ibm_a-k.map", Line(lines + read, "Appended"));
        ++read;
        ASSERT_LE(read, lines);
    }
    EXPECT_EQ(read, lines);
    EXPECT_FALSE(reader.Failed());
}

} // namespace
} // namespace orvane::database

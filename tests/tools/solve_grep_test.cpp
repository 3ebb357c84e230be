/*
 * Drives the grep command of the database tool in process and checks what it prints and the status
 * it ends with. A fixture database gives fixed titles and texts for the row, count and title
 * modes, for case matching, for UTF-8 and --bytes output, and for solves that cannot be read
 * whole. It also checks refused command lines and a run with too little memory. One test unpacks
 * the sample database and compares grep --count with a plain fold-and-find over the unpacked
 * files, once with Windows-1252 bytes and once with the same words typed in UTF-8.
 */
#include "allocation_failure.h"
#include "database/ansi_fold.h"
#include "db_command.h"
#include "fixture_database.h"
#include "source_layout.h"
#include "tool_run.h"
#include "utf8_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace orvane::tools
{
namespace
{

using database::CollectionId;
using testing::FixtureDatabase;
using testing::IndexLine;
using testing::ScrambledBlocks;

// The test covers rows as collection, title, line number and line; counts of matches per solve;
// titles only; one collection; case matching; and patterns that look like options.
TEST(GrepCommandTest, PrintsRowsAndTellsByItsStatus)
{
    FixtureDatabase db;
    db.AddSolve(CollectionId::AtoK, "Amber Quest", "Take the BRASS key.\r\nOpen the door.\r\n");
    // Title in Windows-1252 and a text with a bare LF, so lines split on LF alone and the title
    // shows the UTF-8 conversion.
    db.AddSolve(CollectionId::AtoK, "Caf\xE9", "Brass, brass\nand more brass.");
    db.AddSolve(CollectionId::LtoZ, "Amber Quest", "No key here.\r\n");
    db.AddSolve(CollectionId::LtoZ, "-dash", "a brass band");

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
    };
    // Titles and texts are printed in UTF-8, or with --bytes as the database holds them.
    const std::vector<Case> cases{
        {{"grep", "brass"},
         0,
         "1\tAmber Quest\t1\tTake the BRASS key.\n1\tCaf\xC3\xA9\t1\tBrass, brass\n"
         "1\tCaf\xC3\xA9\t2\tand more brass.\n2\t-dash\t1\ta brass band\n"},
        {{"grep", "brass", "--count"}, 0, "1\tAmber Quest\t1\n1\tCaf\xC3\xA9\t3\n2\t-dash\t1\n"},
        {{"grep", "brass", "--count", "--bytes"},
         0,
         "1\tAmber Quest\t1\n1\tCaf\xE9\t3\n2\t-dash\t1\n"},
        {{"grep", "--titles", "KEY"}, 0, "1\tAmber Quest\n2\tAmber Quest\n"},
        {{"grep", "key", "--collection", "2", "--titles"}, 0, "2\tAmber Quest\n"},
        {{"grep", "brass", "--match-case", "--count"}, 0, "1\tCaf\xC3\xA9\t2\n2\t-dash\t1\n"},
        {{"grep", "--", "-dash"}, 1, ""},
        {{"grep", "lighthouse"}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolRun run = RunInProcess(db.Root(), c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.out);
        // Standard error must stay empty for a match (0) or no match (1), and must say something
        // for anything worse.
        EXPECT_EQ(run.err.empty(), c.exitCode < 2) << run.err;
    }
    // The grep runs leave no file of this name in db/.
    EXPECT_FALSE(std::filesystem::exists(db.Db("velm.~m_")));
}

// A solve not read whole is named on standard error, its matches printed, and the status is 2.
TEST(GrepCommandTest, NamesEachSolveNotReadWhole)
{
    FixtureDatabase db;
    // Gone's index line stays while its data file is removed, so its solve cannot be read at all.
    db.AddSolveIn("gone.db", CollectionId::AtoK, "Gone", "brass");
    db.Remove("gone.db");
    // Cut's text is only in a cut.db of this test's own making, so its solve cannot be read whole,
    // yet its match must still be printed.
    db.Append("cut.db", ScrambledBlocks("the brass key"));
    db.Append("ibm_l-z.map", IndexLine("cut.db", 0, 2, "Cut"));

    const ToolRun run = RunInProcess(db.Root(), {"grep", "brass", "--titles"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "2\tCut\n");
    EXPECT_NE(run.err.find("\"Gone\" of collection 1 could not be read whole"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("\"Cut\" of collection 2 could not be read whole"), std::string::npos)
        << run.err;
}

// A command that the system gives too little memory says so in one line and ends with 1.
TEST(GrepCommandTest, TooLittleMemoryIsSaidAndFails)
{
    FixtureDatabase db;
    db.AddSolve(CollectionId::AtoK, "Amber Quest", "Take the brass key.");
    const std::vector<std::vector<std::string>> commands{
        {"grep", "brass"}, {"grep", "brass", "--count"}, {"list", "1"}, {"show", "Amber Quest"}};
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(::testing::PrintToString(args));
        ToolRun run;
        {
            // The block closes before the checks, so noMemory lives only around the run and the
            // checks themselves can allocate.
            const testing::AllocationFailure noMemory(std::size_t{64} * 1024);
            run = RunInProcess(db.Root(), args);
        }
        EXPECT_EQ(run.exitCode, 1);
        // Each of grep, grep --count, list and show must give this same single line.
        EXPECT_EQ(run.err, "orvane-db: not enough memory to end the command: what was printed "
                           "is not all\n");
    }
}

TEST(GrepCommandTest, WrongCommandLinesExitWithUsage)
{
    FixtureDatabase db;
    db.AddSolve(CollectionId::AtoK, "Amber Quest", "brass");
    // In order: no pattern, an empty pattern, two patterns, --count with --titles, a collection
    // other than 1 or 2, --collection with no number, and two flags given a value.
    const std::vector<std::vector<std::string>> cases{
        {"grep"},
        {"grep", ""},
        {"grep", "a", "b"},
        {"grep", "a", "--count", "--titles"},
        {"grep", "a", "--collection", "3"},
        {"grep", "a", "--collection"},
        {"grep", "a", "--match-case=yes"},
        {"grep", "a", "--bytes=yes"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolRun run = RunInProcess(db.Root(), args);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_EQ(run.out, "");
        // Every refusal ends with a pointer to --help and is a single line.
        EXPECT_TRUE(run.err.ends_with("; see 'orvane-db --help'\n")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// Folds each byte through kAnsiFold by its unsigned value, so bytes above 127 index the upper half
// of the table rather than a negative slot.
std::string Folded(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(database::kAnsiFold[static_cast<unsigned char>(c)]);
    }
    return text;
}

// grep --count over the sample database against a plain fold-and-find over its unpacked source
// folder, titles listed twice in a collection taken at their first line.
TEST(GrepCommandTest, AgreesWithAPlainSearchOfTheUnpackedSample)
{
    // Unpacks the sample with --bytes, so the source files hold the database's own Windows-1252
    // bytes.
    const std::filesystem::path sample = ORVANE_SAMPLE_ROOT;
    FixtureDatabase scratch;
    const std::filesystem::path source = scratch.Root() / "source";
    ASSERT_EQ(RunInProcess(scratch.Root(),
                           {"unpack", source.string(), "--root", sample.string(), "--bytes"})
                  .exitCode,
              0);
    struct Solve {
        char collection;
        std::string title;
        std::string folded;
    };
    std::vector<Solve> solves;
    for (const auto& [collection, folder] : {std::pair{'1', "ibm_a-k"}, {'2', "ibm_l-z"}}) {
        std::string titles;
        ASSERT_TRUE(ReadFileBytes(source / folder / "titles.txt", titles));
        std::istringstream lines(titles);
        std::set<std::string> seen;
        std::string title;
        // Entry n of titles.txt is in the file n padded to four digits: entry 7 is "0007.txt".
        for (int n = 1; std::getline(lines, title); ++n) {
            std::array<char, 16> name{};
            std::snprintf(name.data(), name.size(), "%04d.txt", n);
            std::string text;
            ASSERT_TRUE(ReadFileBytes(source / folder / name.data(), text));
            // Every entry's file must exist, but a repeated title keeps only its first text, the
            // one grep is taken to report.
            if (seen.insert(title).second) {
                solves.push_back({collection, title, Folded(text)});
            }
        }
    }
    // Each word, in Windows-1252 bytes, with whether the sample must hold it; "zzqqxx" must match
    // nothing.
    const std::vector<std::pair<std::string, bool>> words{
        {"the", true},        {"lighthouse", true}, {"fortune teller", true}, {"zzqqxx", false},
        {"CH\xC2TEAU", true}, {"caf\xC9", true},    {"se\xF1or", true},
    };
    for (const auto& [word, present] : words) {
        SCOPED_TRACE(word);
        const std::string wanted = Folded(word);
        std::string expected;
        for (const Solve& solve : solves) {
            std::size_t count = 0;
            // Searching again from at + 1 counts overlapping matches: "aa" in "aaa" counts 2.
            for (auto at = solve.folded.find(wanted); at != std::string::npos;
                 at = solve.folded.find(wanted, at + 1)) {
                ++count;
            }
            if (count > 0) {
                expected += std::string(1, solve.collection) + "\t" + solve.title + "\t" +
                            std::to_string(count) + "\n";
            }
        }
        // The plain search must agree with the flag, so a word meant to match is not left with no
        // rows.
        EXPECT_EQ(!expected.empty(), present);
        const ToolRun run = RunInProcess(sample, {"grep", word, "--count", "--bytes"});
        EXPECT_EQ(run.exitCode, present ? 0 : 1);
        EXPECT_EQ(run.out, expected);
        // The same in UTF-8, as typed in a terminal.
        const ToolRun typed = RunInProcess(sample, {"grep", Windows1252ToUtf8(word), "--count"});
        EXPECT_EQ(typed.exitCode, present ? 0 : 1);
        EXPECT_EQ(typed.out, Windows1252ToUtf8(expected));
    }
}

} // namespace
} // namespace orvane::tools

#include "database/database_files.h"
#include "database/solve_loader.h"
#include "fixture_database.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sys/stat.h>

namespace orvane::database
{
namespace
{

using testing::FixtureDatabase;
using testing::IndexLine;
using testing::RecordingViewer;
using testing::ScrambledBlocks;

constexpr auto kAtoK = CollectionId::AtoK;
constexpr auto kLtoZ = CollectionId::LtoZ;
constexpr const char* kScratch = "velm.~m_";

// A text of `length` characters whose content tells where each character stands.
std::string Numbered(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    text.resize(length);
    text.back() = '.'; // the last block is trimmed of blanks: end on something else
    return text;
}

std::string WithNote(std::string_view shown, std::int64_t total)
{
    return std::string(shown) + "\r\n" +
           LoadErrorNote(static_cast<std::int64_t>(shown.size()), total);
}

TEST(LoadSolveTest, TitleNotInIndexTouchesNothing)
{
    FixtureDatabase db;
    db.AddSolve(kAtoK, "Amber Quest", "Go north.");
    RecordingViewer viewer;
    viewer.text = "previous";

    EXPECT_FALSE(LoadSolve("Amber", kAtoK, viewer, db.Root()));
    EXPECT_FALSE(LoadSolve("Amber Quest", kLtoZ, viewer, db.Root()));

    EXPECT_EQ(viewer.showCount, 2);
    EXPECT_EQ(viewer.text, "previous");
    EXPECT_EQ(viewer.replaceCalls, 0);
    EXPECT_TRUE(viewer.progress.empty());
    EXPECT_FALSE(std::filesystem::exists(db.Db(kScratch)));
}

// A database in a folder the system's users share is only read, whoever runs the program: the
// viewer gets the solve, and nothing is written beside the database, not even the scratch file.
TEST(LoadSolveTest, SharedDatabaseShowsTheSolveAndWritesNothing)
{
    FixtureDatabase db;
    db.AddSolve(kAtoK, "Amber Quest", "Go north.\r\n");
    db.Write(kScratch, "the last solve of another user");
    RecordingViewer viewer;

    EXPECT_TRUE(LoadSolve("Amber Quest", kAtoK, viewer, db.Root(), nullptr, Staging::None));

    EXPECT_EQ(viewer.text, "Go north.\r\n");
    EXPECT_EQ(db.Read(kScratch), "the last solve of another user");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(db.Root() / "db"),
                            std::filesystem::directory_iterator()),
              5);
}

TEST(LoadSolveTest, LoadsTitleOnLastLineAndStagesItInScratchFile)
{
    FixtureDatabase db;
    db.AddSolve(kLtoZ, "Lantern Hollow", "First.\r\n");
    db.AddSolve(kLtoZ, "Zephyr", "Walk east.\r\nOpen the door.\r\n");
    RecordingViewer viewer;

    EXPECT_TRUE(LoadSolve("Zephyr", kLtoZ, viewer, db.Root()));
    EXPECT_EQ(viewer.text, "Walk east.\r\nOpen the door.\r\n");
    EXPECT_EQ(db.Read(kScratch), viewer.text);
    EXPECT_EQ(viewer.progress, std::vector<double>{100.0});
}

TEST(LoadSolveTest, ZeroBlocksEmptiesScratchAndLeavesViewer)
{
    FixtureDatabase db;
    db.Append("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 0, "Empty"));
    db.Write(kScratch, "old staged text");
    RecordingViewer viewer;
    viewer.text = "previous";

    EXPECT_TRUE(LoadSolve("Empty", kAtoK, viewer, db.Root()));
    EXPECT_EQ(db.Read(kScratch), "");
    EXPECT_EQ(viewer.text, "previous");
    EXPECT_TRUE(viewer.progress.empty());
}

TEST(LoadSolveTest, TrimsOnlyTheLastBlockAtBothEnds)
{
    FixtureDatabase db;
    const std::string first(1024, 'a');
    const std::string second = "  " + std::string(1022, 'b'); // blanks inside a solve stay
    db.AddSolve(kAtoK, "Three", first + second + "  Final line.\r\n");
    RecordingViewer viewer;

    EXPECT_TRUE(LoadSolve("Three", kAtoK, viewer, db.Root()));
    EXPECT_EQ(db.Read(kScratch), first + second + "Final line.\r\n");
    EXPECT_EQ(viewer.text, db.Read(kScratch));
    ASSERT_EQ(viewer.progress.size(), 3u);
    EXPECT_DOUBLE_EQ(viewer.progress[0], 100.0 / 3.0);
    EXPECT_DOUBLE_EQ(viewer.progress[1], 200.0 / 3.0);
    EXPECT_DOUBLE_EQ(viewer.progress[2], 100.0);
}

TEST(LoadSolveTest, FirstExactCaseSensitiveMatchWins)
{
    FixtureDatabase db;
    db.AddSolve(kAtoK, "Keep", "lower k");
    db.AddSolve(kAtoK, "KEEP", "upper");
    db.AddSolve(kAtoK, "Keep ", "trailing blank");
    db.AddSolve(kAtoK, "Keep", "second copy");
    RecordingViewer viewer;

    for (auto [title, text] :
         {std::pair{"Keep", "lower k"}, {"KEEP", "upper"}, {"Keep ", "trailing blank"}}) {
        EXPECT_TRUE(LoadSolve(title, kAtoK, viewer, db.Root())) << title;
        EXPECT_EQ(viewer.text, text) << title;
    }
    EXPECT_FALSE(LoadSolve("keep", kAtoK, viewer, db.Root()));
}

TEST(LoadSolveTest, SecondLoadReplacesTheFirst)
{
    FixtureDatabase db;
    db.AddSolve(kAtoK, "Long", Numbered(3000));
    db.AddSolve(kAtoK, "Short", "Brief.");
    RecordingViewer viewer;

    LoadSolve("Long", kAtoK, viewer, db.Root());
    LoadSolve("Short", kAtoK, viewer, db.Root());
    EXPECT_EQ(viewer.text, "Brief.");
    EXPECT_EQ(db.Read(kScratch), "Brief.");
}

TEST(LoadSolveTest, ReadsIndexLinesWithAnyLineEnd)
{
    FixtureDatabase db;
    const std::string stored = ScrambledBlocks("text");
    db.Write("ibm_a-k.db", stored);
    std::string line = IndexLine("ibm_a-k.db", 0, 1, "X");
    line.resize(line.size() - 2);
    for (const char* index : {"\r\n", "\n", "\r"}) {
        db.Write("ibm_a-k.map", "junk\r\n" + line + index + "after" + index);
        RecordingViewer viewer;
        EXPECT_TRUE(LoadSolve("X", kAtoK, viewer, db.Root()));
        EXPECT_EQ(viewer.text, "text");
    }
    db.Write("ibm_a-k.map", line); // no line end at all
    RecordingViewer viewer;
    EXPECT_TRUE(LoadSolve("X", kAtoK, viewer, db.Root()));
}

// The viewer refuses texts over its capacity: the loader shortens the text 1000 characters at a
// time until it is taken, and notes what it could load under it.
TEST(LoadSolveTest, ShortensATextTheViewerRefuses)
{
    struct Case {
        std::size_t length;
        std::size_t capacity;
        std::string expected;
    };
    const std::string text = Numbered(5000);
    const Case cases[] = {
        // 4000 is refused, 3000 taken, and the note fits too.
        {5000, 3200, WithNote(text.substr(0, 3000), 5000)},
        // The note would not fit: the shortened text stays without it.
        {5000, 3000, text.substr(0, 3000)},
        // Nothing fits before the text runs out: the note stands alone.
        {5000, 900, LoadErrorNote(0, 5000)},
    };
    for (const Case& c : cases) {
        FixtureDatabase db;
        db.AddSolve(kAtoK, "Big", text.substr(0, c.length));
        RecordingViewer viewer(c.capacity);
        viewer.text = "previous solve";
        EXPECT_TRUE(LoadSolve("Big", kAtoK, viewer, db.Root()));
        EXPECT_EQ(viewer.text, c.expected) << "capacity " << c.capacity;
        EXPECT_EQ(db.Read(kScratch), text.substr(0, c.length)) << "the scratch file keeps it all";
    }
}

TEST(LoadSolveTest, ShorteningStopsAfterThirtyTwoSteps)
{
    FixtureDatabase db;
    const std::string text = Numbered(std::size_t{99} * 1024);
    db.AddSolve(kAtoK, "Huge", text);
    RecordingViewer viewer(60000);

    EXPECT_TRUE(LoadSolve("Huge", kAtoK, viewer, db.Root()));
    EXPECT_EQ(viewer.text, LoadErrorNote(0, std::int64_t{99} * 1024));
    EXPECT_EQ(viewer.replaceCalls, 1 + 32 + 1); // whole text, 32 shortened tries, the note
}

TEST(LoadSolveTest, BlocksPastEndOfDataFileReadAsBlanksWithNote)
{
    FixtureDatabase db;
    const std::string text = Numbered(1500);
    db.Write("ibm_a-k.db", ScrambledBlocks(text).substr(0, 1500));
    db.Append("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 3, "Cut"));
    RecordingViewer viewer;

    EXPECT_TRUE(LoadSolve("Cut", kAtoK, viewer, db.Root()));
    // Block 2 ends in 548 blanks of fill and block 3 is all fill, trimmed away.
    const std::string staged = text + std::string(548, ' ');
    EXPECT_EQ(db.Read(kScratch), staged);
    EXPECT_EQ(viewer.text, WithNote(staged.substr(0, staged.size() - 1000), 2048));
}

TEST(LoadSolveTest, OffsetPastEndOfDataFileGivesNote)
{
    FixtureDatabase db;
    db.Write("ibm_a-k.db", ScrambledBlocks("short"));
    db.Append("ibm_a-k.map", IndexLine("ibm_a-k.db", 5000000, 1, "Far"));
    RecordingViewer viewer;
    viewer.text = "previous";

    EXPECT_TRUE(LoadSolve("Far", kAtoK, viewer, db.Root()));
    EXPECT_EQ(viewer.text, LoadErrorNote(0, 0));
}

// What could not be read is reported for a log: the data file and the system's reason, or the
// first block the file does not hold; nothing when the solve was read whole.
TEST(LoadSolveTest, ReportsWhatCouldNotBeRead)
{
    struct Case {
        const char* name;
        std::string dataFile;
        std::int64_t blocks;
        std::string failure;
    };
    const Case cases[] = {
        {"read whole", "ibm_a-k.db", 1, ""},
        {"blocks past the end of the file", "ibm_a-k.db", 3,
         "ibm_a-k.db: block 2 of 3: past the end of the file"},
        {"no such file", "gone.db", 1, "gone.db: No such file or directory"},
        {"a folder in its place", "folder.db", 1, "folder.db: not a regular file"},
        {"a name outside the folder", "../x.db", 1, "../x.db: not a data file of the database"},
    };
    for (const Case& c : cases) {
        FixtureDatabase db;
        db.Write("ibm_a-k.db", ScrambledBlocks(Numbered(1000)));
        std::filesystem::create_directory(db.Db("folder.db"));
        db.Write("ibm_a-k.map", IndexLine(c.dataFile, 0, c.blocks, "T"));
        RecordingViewer viewer;
        LoadReport report;
        report.failure = "left from before";

        EXPECT_TRUE(LoadSolve("T", kAtoK, viewer, db.Root(), &report)) << c.name;
        EXPECT_EQ(report.failure, c.failure) << c.name;
        EXPECT_EQ(report.errorNote, !c.failure.empty()) << c.name;
    }
}

// A data file name from an index line names a file of the database folder and nothing else.
TEST(LoadSolveTest, OpensNoDataFileOutsideTheDatabaseFolder)
{
    FixtureDatabase db;
    const std::string secret = ScrambledBlocks("secret");
    std::ofstream(db.Root() / "outside.db", std::ios::binary) << secret;
    std::filesystem::create_directory(db.Db("sub"));
    db.Write("sub/x.db", secret);
    const std::filesystem::path absolute = "/tmp/o97.db";
    std::ofstream(absolute, std::ios::binary) << secret;

    for (const char* name :
         {"", "../outside", "sub/x.db", "sub\\x.db", "/tmp/o97.db", "..", "missing.db"}) {
        db.Write("ibm_a-k.map", IndexLine(name, 0, 1, "T"));
        RecordingViewer viewer;
        EXPECT_TRUE(LoadSolve("T", kAtoK, viewer, db.Root())) << name;
        EXPECT_EQ(viewer.text, LoadErrorNote(0, 0)) << "'" << name << "'";
    }
    std::filesystem::remove(absolute);
}

TEST(LoadSolveTest, FindsDataFileWhoseNameDiffersInLetterCase)
{
    FixtureDatabase db;
    db.Write("Extra.DB", ScrambledBlocks("from the extra file"));
    db.Append("ibm_l-z.map", IndexLine("EXTRA.db", 0, 1, "Case"));
    RecordingViewer viewer;

    EXPECT_TRUE(LoadSolve("Case", kLtoZ, viewer, db.Root()));
    EXPECT_EQ(viewer.text, "from the extra file");
}

// Nothing the user asked for failed: the solve was read whole, so it is shown without a note.
TEST(LoadSolveTest, UnwritableScratchFileShowsTheSolveRead)
{
    FixtureDatabase db;
    db.AddSolve(kAtoK, "T", "text");
    std::filesystem::create_directory(db.Db(kScratch));
    RecordingViewer viewer;
    viewer.text = "previous";

    EXPECT_TRUE(LoadSolve("T", kAtoK, viewer, db.Root()));
    EXPECT_EQ(viewer.text, "text");
}

// The scratch file is never more readable than the data file its solve came from, read through a
// link as the load reads it: a new one takes the permissions the umask gives, an existing one keeps
// its own, and either loses the group's and others' right to read where they may not read the data
// file. Its owner keeps every right, so the next load can replace it.
TEST(LoadSolveTest, ScratchFileIsNoMoreReadableThanTheDataFile)
{
    struct Case {
        const char* what;
        mode_t dataMode;
        std::optional<mode_t> scratchBefore;
        mode_t umask;
        mode_t scratchAfter;
    };
    const Case cases[] = {
        {"a data file all may read", 0644, std::nullopt, 022, 0644},
        {"a data file all may read, another umask", 0644, std::nullopt, 002, 0664},
        {"a data file only its owner may read", 0600, std::nullopt, 022, 0600},
        // Only the right to read is withheld: what the umask or the scratch file gives else stays.
        {"a data file only its owner may read, no umask", 0600, std::nullopt, 0, 0622},
        {"a private data file over a scratch file all may read", 0600, 0644, 022, 0600},
        {"a data file its group may read over a scratch file all may write", 0640, 0666, 022, 0662},
        {"a read-only data file, as copied from a disc", 0444, std::nullopt, 022, 0644},
        {"a read-only data file over a private scratch file", 0444, 0600, 022, 0600},
    };
    for (const Case& c : cases) {
        FixtureDatabase db;
        std::filesystem::create_directory(db.Root() / "private");
        const std::filesystem::path data = db.Root() / "private" / "solves.db";
        std::ofstream(data, std::ios::binary) << ScrambledBlocks("Private solve.");
        ASSERT_EQ(::chmod(data.c_str(), c.dataMode), 0);
        std::filesystem::create_symlink("../private/solves.db", db.Db("linked.db"));
        db.Write("ibm_a-k.map", IndexLine("linked.db", 0, 1, "T"));
        if (c.scratchBefore) {
            db.Write(kScratch, "the solve loaded before");
            ASSERT_EQ(::chmod(db.Db(kScratch).c_str(), *c.scratchBefore), 0);
        }
        const mode_t umaskBefore = ::umask(c.umask);
        RecordingViewer viewer;
        const bool found = LoadSolve("T", kAtoK, viewer, db.Root());
        ::umask(umaskBefore);

        EXPECT_TRUE(found) << c.what;
        EXPECT_EQ(db.Read(kScratch), "Private solve.") << c.what;
        struct stat status {
        };
        ASSERT_EQ(::stat(db.Db(kScratch).c_str(), &status), 0) << c.what;
        EXPECT_EQ(status.st_mode & 07777, c.scratchAfter)
            << c.what << ": " << std::oct << (status.st_mode & 07777);
    }
}

// A data file's group lends its right to read only to the members of that group: a scratch file of
// another group (the group of whoever loads) gives its group none, and others what they had.
TEST(LoadSolveTest, ScratchFileOfAnotherGroupThanTheDataFileIsNotReadByItsGroup)
{
    FixtureDatabase db;
    db.AddSolve(kAtoK, "T", "Group solve.");
    const gid_t otherGroup = ::getegid() + 1;
    if (::chown(db.Db("ibm_a-k.db").c_str(), static_cast<uid_t>(-1), otherGroup) != 0) {
        GTEST_SKIP() << "cannot give the data file another group: " << SystemReason(errno);
    }
    ASSERT_EQ(::chmod(db.Db("ibm_a-k.db").c_str(), 0644), 0);
    const mode_t umaskBefore = ::umask(022);
    RecordingViewer viewer;
    const bool found = LoadSolve("T", kAtoK, viewer, db.Root());
    ::umask(umaskBefore);

    EXPECT_TRUE(found);
    EXPECT_EQ(db.Read(kScratch), "Group solve.");
    struct stat status {
    };
    ASSERT_EQ(::stat(db.Db(kScratch).c_str(), &status), 0);
    EXPECT_NE(status.st_gid, otherGroup);
    EXPECT_EQ(status.st_mode & 07777, 0604u) << std::oct << (status.st_mode & 07777);
}

TEST(LoadSolveTest, MissingIndexFindsNothing)
{
    FixtureDatabase db;
    db.Remove("ibm_a-k.map");
    RecordingViewer viewer;
    EXPECT_FALSE(LoadSolve("T", kAtoK, viewer, db.Root()));
    EXPECT_EQ(viewer.replaceCalls, 0);
}

} // namespace
} // namespace orvane::database

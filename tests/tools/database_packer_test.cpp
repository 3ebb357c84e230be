/*
 * Tests the tool that packs titled solves into the program's database and unpacks them again. Each
 * test builds a SourceDatabase in memory, packs it into a FixtureDatabase root with PackDatabase,
 * and reads the result back through the program's loader (via Loaded), through UnpackDatabase, or
 * through the source-folder writer and reader. The durability tests drive PackOptions::step to
 * stop or SIGKILL a pack at each named step, in a forked child where a kill is needed. SyncCallLog
 * records flushes, links and renames so that their order can be compared. The remaining tests
 * check index-line columns, CheckSource warnings, manifest splitting, and the error texts for
 * unreadable source folders and index lines.
 */
#include "database/descrambler.h"
#include "database/index_record.h"
#include "database/solve_loader.h"
#include "database_packer.h"
#include "fixture_database.h"
#include "pack_test_support.h"
#include "source_layout.h"
#include "sync_calls.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::tools
{
namespace
{

using database::CollectionId;
using database::kBlockSize;
using testing::FixtureDatabase;
using testing::RecordingViewer;

// The two collections; each solve is stored under one of them, and each collection packs to its
// own map and data files.
constexpr auto kAtoK = CollectionId::AtoK;
constexpr auto kLtoZ = CollectionId::LtoZ;

// A text of `length` bytes in CR LF lines, without blanks, ending on a letter: nothing in it is
// trimmed wherever a block ends.
std::string Lines(std::size_t length)
{
    // Lines are appended until the text reaches `length`, so it always ends up at least that long
    // before it is cut.
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i) {
        // The counter makes each line distinct, so a misplaced block shows up as a different text
        // and not an equal one.
        text += "step-" + std::to_string(i) + ":through-the-maze\r\n";
    }
    // The cut can land inside a line, even between CR and LF.
    text.resize(length);
    // Overwriting the last byte makes the text end on a letter wherever the cut fell, so no
    // trailing CR, LF or hyphen meets the loader's trimming.
    text.back() = 'x';
    return text;
}

// Loads one title the way the program does, through a RecordingViewer, and returns the text the
// viewer ended with.
std::string Loaded(std::string_view title, CollectionId collection,
                   const std::filesystem::path& root)
{
    RecordingViewer viewer;
    EXPECT_TRUE(database::LoadSolve(title, collection, viewer, root)) << Quoted(title);
    // A second replace call is reported as an error note shown under the title, so more than one
    // call marks a failed load even if LoadSolve returned true.
    EXPECT_LE(viewer.replaceCalls, 1) << "error note under " << Quoted(title);
    return viewer.text;
}

// Titles and texts the format holds exactly: Windows-1252 letters, an empty title, blanks
// inside and around a title, letter case, texts of 0, 1024 and 99 blocks.
SourceDatabase MixedSource()
{
    SourceDatabase source;
    // The upper-case and lower-case "Kingdom of Ash" are two separate titles. Blanks at the start
    // of "Blank Start" sit in its first block of two, so they are kept and are not trimmed.
    source.Solves(kAtoK) = {
        {"Kingdom of Ash", "Go north.\r\nTake the lamp.\r\n"},
        {"Caf\xE9 \xCBngland Mysteries", "Order the cr\xE8me br\xFBl\xE9"
                                         "e.\r\n"},
        {"", "The solve of the empty title.\r\n"},
        {"kingdom of ash", Lines(2 * kBlockSize)},
        {"  Amber  Quest  ", Lines(kMaxSolveBlocks * kBlockSize)},
        {"Blank Start", "   Indented first line in a solve of two blocks" + Lines(1500)},
        {"Empty Solve", ""},
    };
    // "Kingdom of Ash" appears again here, so the same title is present in both collections.
    // Zephyr's text is one byte over a block, so its second block holds a single byte.
    source.Solves(kLtoZ) = {
        {"Zephyr\x99", Lines(kBlockSize + 1)},
        {"Kingdom of Ash", "The other collection's solve.\r\n"},
    };
    return source;
}

// An index line has fixed columns: the data file name from column 0, blanks at 11 to 14, the
// offset right-aligned to end at 21, blanks at 22 to 28, the block count ending at 30, blanks at
// 31 to 33, then the title and CR LF.
TEST(FormatIndexLineTest, PutsEachFieldInItsColumns)
{
    struct Case {
        std::string_view dataFile;
        std::int64_t offset;
        std::int64_t blocks;
        std::string_view title;
    };
    // 9'999'999 has seven digits and fills columns 15 to 21 exactly, and 99 fills both count
    // columns. The last two cases check that an empty title and a title with blanks around it come
    // back unchanged.
    for (const Case& c : {Case{"ibm_a-k.db", 0, 1, "Amber"}, Case{"ibm_l-z.d07", 9'999'999, 99, ""},
                          Case{"x", 1024, 10, " Lead and trail "}}) {
        const std::string line = FormatIndexLine(c.dataFile, c.offset, c.blocks, c.title);
        SCOPED_TRACE(line);
        // For "Amber" the line is 34 + 5 + 2 = 41 bytes.
        ASSERT_EQ(line.size(), 34 + c.title.size() + 2);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
        EXPECT_EQ(line.substr(11, 4), "    ");
        EXPECT_EQ(line.substr(22, 7), "       ");
        EXPECT_EQ(line.substr(31, 3), "   ");
        EXPECT_NE(line[21], ' ') << "offset right-aligned in columns 16-22";
        EXPECT_NE(line[30], ' ') << "block count right-aligned in columns 30-31";

        // The reader is given the line without its CR LF, which is how the splitting loop in the
        // rollover test passes lines too.
        const auto record =
            database::ReadIndexRecord(std::string_view(line).substr(0, line.size() - 2));
        EXPECT_EQ(record.dataFile, c.dataFile);
        EXPECT_EQ(record.offset, c.offset);
        EXPECT_EQ(record.blockCount, c.blocks);
        EXPECT_EQ(record.title, c.title);
    }
}

TEST(PackDatabaseTest, WritesIndexLinesAndScrambledBlocksInSourceOrder)
{
    FixtureDatabase db;
    SourceDatabase source;
    // The titles are not in alphabetical order, so the expectations below show that the packer
    // keeps the source order and does not sort.
    source.Solves(kAtoK) = {{"Zebra Keep", "Walk.\r\n"}, {"Amber", Lines(kBlockSize + 5)}};
    Diagnostics diagnostics;
    ASSERT_TRUE(PackDatabase(source, db.Root(), diagnostics));

    // The fixture's helpers write the same layout independently.
    EXPECT_EQ(db.Read("ibm_a-k.map"), testing::IndexLine("ibm_a-k.db", 0, 1, "Zebra Keep") +
                                          testing::IndexLine("ibm_a-k.db", 1024, 2, "Amber"));
    // Lines(1029) is the same text as Lines(kBlockSize + 5). At 1029 bytes it takes two blocks,
    // which is why "Amber" is indexed at offset 1024 with a count of 2.
    EXPECT_EQ(db.Read("ibm_a-k.db"),
              testing::ScrambledBlocks("Walk.\r\n") + testing::ScrambledBlocks(Lines(1029)));
    // An empty collection still gets its two files, empty.
    EXPECT_EQ(db.Read("ibm_l-z.map"), "");
    EXPECT_EQ(db.Read("ibm_l-z.db"), "");
    EXPECT_TRUE(database::CheckDatabaseFiles(db.Root()));
    EXPECT_TRUE(diagnostics.warnings.empty());
}

TEST(PackDatabaseTest, RoundTripsThroughLoaderAndUnpack)
{
    FixtureDatabase db;
    const SourceDatabase source = MixedSource();
    Diagnostics diagnostics;
    ASSERT_TRUE(PackDatabase(source, db.Root(), diagnostics));
    EXPECT_TRUE(diagnostics.errors.empty());
    // A title in both collections is no duplicate.
    EXPECT_TRUE(diagnostics.warnings.empty());

    for (const auto id : {kAtoK, kLtoZ}) {
        for (const SourceSolve& solve : source.Solves(id)) {
            // Solves with no text are not loaded here. The unpack below still checks that they
            // come back with an empty text.
            if (!solve.text.empty()) {
                EXPECT_EQ(Loaded(solve.title, id, db.Root()), solve.text) << Quoted(solve.title);
            }
        }
    }

    SourceDatabase unpacked;
    // Unpacking must return every solve in source order, with titles exact in blanks, case and
    // Windows-1252 bytes.
    ASSERT_TRUE(UnpackDatabase(db.Root(), unpacked, diagnostics));
    for (const auto id : {kAtoK, kLtoZ}) {
        ASSERT_EQ(unpacked.Solves(id).size(), source.Solves(id).size());
        for (std::size_t i = 0; i < source.Solves(id).size(); ++i) {
            EXPECT_EQ(unpacked.Solves(id)[i].title, source.Solves(id)[i].title);
            EXPECT_EQ(unpacked.Solves(id)[i].text, source.Solves(id)[i].text)
                << Quoted(source.Solves(id)[i].title);
        }
    }

    // Through a source folder and back.
    SourceDatabase reread;
    // false means the writer does not overwrite; the "source" folder does not exist yet, so the
    // write is allowed.
    ASSERT_TRUE(WriteSourceLayout(unpacked, db.Root() / "source", false, diagnostics));
    ASSERT_TRUE(ReadSourceLayout(db.Root() / "source", reread, diagnostics));
    for (const auto id : {kAtoK, kLtoZ}) {
        ASSERT_EQ(reread.Solves(id).size(), source.Solves(id).size());
        for (std::size_t i = 0; i < source.Solves(id).size(); ++i) {
            EXPECT_EQ(reread.Solves(id)[i].title, source.Solves(id)[i].title);
            EXPECT_EQ(reread.Solves(id)[i].text, source.Solves(id)[i].text);
        }
    }
}

TEST(PackDatabaseTest, RollsOverToFurtherDataFileWhenOffsetWouldNotFit)
{
    FixtureDatabase db;
    SourceDatabase source;
    // 2 blocks end at 2048, which still fits the limit; the next solve ends at 3072, which not.
    source.Solves(kLtoZ) = {{"Lark", Lines(2 * kBlockSize)},
                            {"Moor", Lines(kBlockSize)},
                            {"Nook", Lines(3 * kBlockSize - 7)},
                            {"Oak", Lines(100)},
                            {"Pike", Lines(50)}};
    Diagnostics diagnostics;
    // The limit of 2048 in PackOptions bounds the offset a solve may start at, not where it ends.
    ASSERT_TRUE(PackDatabase(source, db.Root(), diagnostics, PackOptions{2048, {}}));

    std::vector<database::IndexRecord> records;
    std::string index = db.Read("ibm_l-z.map");
    // Splits the index at each CR LF and parses each line without its line end.
    for (std::size_t at = 0; at < index.size();) {
        const std::size_t end = index.find("\r\n", at);
        records.push_back(database::ReadIndexRecord(std::string_view(index).substr(at, end - at)));
        at = end + 2;
    }
    ASSERT_EQ(records.size(), 5u);
    // Trace: Lark takes blocks 0 to 2048 in .db. Moor starts at 2048, which fits, so it stays in
    // .db and ends at 3072. Nook would start at 3072, so it moves to .d01 at 0 and fills three
    // blocks there. Oak would then start at 3072, so it moves to .d02 at 0, and Pike follows it at
    // 1024.
    const std::vector<std::pair<std::string, std::int64_t>> expected{{"ibm_l-z.db", 0},
                                                                     {"ibm_l-z.db", 2048},
                                                                     {"ibm_l-z.d01", 0},
                                                                     {"ibm_l-z.d02", 0},
                                                                     {"ibm_l-z.d02", 1024}};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].dataFile, expected[i].first) << records[i].title;
        EXPECT_EQ(records[i].offset, expected[i].second) << records[i].title;
    }
    for (const SourceSolve& solve : source.Solves(kLtoZ)) {
        EXPECT_EQ(Loaded(solve.title, kLtoZ, db.Root()), solve.text) << solve.title;
    }

    // Packing again without the limit puts everything in one file and drops the further ones.
    ASSERT_TRUE(PackDatabase(source, db.Root(), diagnostics));
    // A later pack that needs fewer data files must remove the higher-numbered ones it no longer
    // indexes.
    EXPECT_FALSE(std::filesystem::exists(db.Db("ibm_l-z.d01")));
    EXPECT_FALSE(std::filesystem::exists(db.Db("ibm_l-z.d02")));
    for (const SourceSolve& solve : source.Solves(kLtoZ)) {
        EXPECT_EQ(Loaded(solve.title, kLtoZ, db.Root()), solve.text) << solve.title;
    }
}

TEST(PackDatabaseTest, RefusesUnstorableSolveAndLeavesDatabaseUntouched)
{
    struct Case {
        std::string name;
        SourceSolve bad;
        std::string mention;
    };
    const std::vector<Case> cases{
        {"CR in title", {"Bad\rTitle", "text"}, "Bad\\rTitle"},
        {"LF in title", {"Bad\nTitle", "text"}, "Bad\\nTitle"},
        {"CR LF at end of title", {"Windows Edit\r\n", "text"}, "Windows Edit\\r\\n"},
        {"NUL in text", {"Nul Solve", std::string("before\0after", 12)}, "NUL"},
        {"100 blocks", {"Huge Solve", Lines(kMaxSolveBlocks * kBlockSize + 1)}, "100 blocks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDatabase db;
        SourceDatabase good;
        good.Solves(kAtoK) = {{"Amber", "Go north.\r\n"}};
        Diagnostics diagnostics;
        ASSERT_TRUE(PackDatabase(good, db.Root(), diagnostics));
        // Snapshot of the whole db folder after a good pack, so the refused pack can be shown to
        // change no byte of it.
        const auto before = FilesIn(db.Root() / "db");

        SourceDatabase source = good;
        // The bad solve comes after a good one in the other collection, so the check covers
        // refusal after part of the source has already passed.
        source.Solves(kLtoZ) = {{"Lantern", "Fine.\r\n"}, c.bad};
        EXPECT_FALSE(PackDatabase(source, db.Root(), diagnostics));
        ASSERT_EQ(diagnostics.errors.size(), 1u);
        // Titles are quoted with CR and LF shown as escapes, as the `mention` strings spell out.
        EXPECT_NE(diagnostics.errors[0].find(Quoted(c.bad.title)), std::string::npos)
            << diagnostics.errors[0];
        EXPECT_NE(diagnostics.errors[0].find(c.mention), std::string::npos)
            << diagnostics.errors[0];
        EXPECT_EQ(FilesIn(db.Root() / "db"), before);
    }
}

// A pack stopped before any of its steps, by a failure there or by SIGKILL, leaves db/ holding
// the old database or the new one, whole, with the scratch file and the folder's permissions kept;
// a failed pack leaves nothing beside db/ and the user's folder in it, and a killed one's leftovers
// go with the next pack, which puts the user's folder back in db/ wherever the kill left it.
TEST(PackDatabaseTest, StoppedAtAnyStepLeavesOneWholeDatabaseAndNothingElse)
{
    // `packed` adds a title to AtoK and drops LtoZ's first one, so the database after the pack
    // differs from the one before it in both collections.
    SourceDatabase old = MixedSource();
    SourceDatabase packed = MixedSource();
    packed.Solves(kAtoK).push_back({"Added", "New.\r\n"});
    packed.Solves(kLtoZ).erase(packed.Solves(kLtoZ).begin());

    // The steps of the pack, and the database it writes.
    std::vector<std::string> steps;
    std::map<std::string, std::string> after;
    {
        FixtureDatabase db;
        Diagnostics diagnostics;
        ASSERT_TRUE(PackDatabase(old, db.Root(), diagnostics));
        // A file in db/ that the pack itself does not write; a pack must carry it into the new
        // database folder.
        db.Write("velm.~m_", "the last solve loaded");
        WriteOwnFolder(db.Root() / "db");
        PackOptions options;
        // The first pack only records the names of its steps, so that each one can later be chosen
        // as the stopping point.
        options.step = [&steps](std::string_view step) {
            steps.emplace_back(step);
            return true;
        };
        ASSERT_TRUE(PackDatabase(packed, db.Root(), diagnostics, options));
        after = FilesIn(db.Root() / "db");
    }
    // The loop below needs the full list of steps; a short list would let whole stages of the pack
    // go untested.
    ASSERT_GE(steps.size(), 7u);

    for (const std::string& stop : steps) {
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(stop + (killed ? ", killed" : ", failed"));
            FixtureDatabase db;
            Diagnostics diagnostics;
            ASSERT_TRUE(PackDatabase(old, db.Root(), diagnostics));
            db.Write("velm.~m_", "the last solve loaded");
            WriteOwnFolder(db.Root() / "db");
            // An unusual mode, set so the test can see that a pack keeps the folder's permissions
            // and does not give the new folder the default ones.
            std::filesystem::permissions(db.Root() / "db", std::filesystem::perms(0711));
            const auto before = FilesIn(db.Root() / "db");
            const auto rootBefore = NamesIn(db.Root());

            PackOptions options;
            // The hook returns false at the chosen step to make the pack fail there. When the pack
            // is to be killed, it raises SIGKILL first, so the return is never reached.
            options.step = [&stop, killed](std::string_view step) {
                if (step == stop && killed) {
                    ::raise(SIGKILL);
                }
                return step != stop;
            };
            if (killed) {
                // The kill must hit a child process, or it would end the test itself.
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    Diagnostics ignored;
                    // `_exit` leaves the child without running exit handlers or flushing the
                    // parent's copied stdio buffers. A child that gets here was not killed, and
                    // the status check below fails.
                    PackDatabase(packed, db.Root(), ignored, options);
                    ::_exit(0);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            } else {
                PackDatabase(packed, db.Root(), diagnostics, options);
            }
            const auto now = FilesIn(db.Root() / "db");
            // All or nothing: db/ must match the old database or the new one exactly, never a mix
            // of the two.
            EXPECT_TRUE(now == before || now == after) << "a mixed database";
            EXPECT_EQ(std::filesystem::status(db.Root() / "db").permissions(),
                      std::filesystem::perms(0711));
            if (!killed) {
                EXPECT_EQ(NamesIn(db.Root()), rootBefore);
                EXPECT_TRUE(HoldsOwnFolder(db.Root() / "db"));
            } else {
                // After a kill, the next complete pack must clear whatever the killed one left
                // behind and restore the user's folder.
                ASSERT_TRUE(PackDatabase(packed, db.Root(), diagnostics));
                EXPECT_EQ(FilesIn(db.Root() / "db"), after);
                EXPECT_EQ(NamesIn(db.Root()), rootBefore);
                EXPECT_TRUE(HoldsOwnFolder(db.Root() / "db"));
            }
        }
    }
}

// Two packs of one folder at once: while the first runs, the second is refused and says so,
// writing nothing; the first puts its database in place with the user's folder in it, and nothing
// stays beside db/. The first pack runs in a child and waits before its exchange, the moment at
// which the user's folder is on its way, until the second has had its turn.
TEST(PackDatabaseTest, SecondPackWhileOneRunsIsRefused)
{
    FixtureDatabase db;
    Diagnostics diagnostics;
    ASSERT_TRUE(PackDatabase(MixedSource(), db.Root(), diagnostics));
    WriteOwnFolder(db.Root() / "db");
    const auto rootBefore = NamesIn(db.Root());
    SourceDatabase first = MixedSource();
    first.Solves(kAtoK).push_back({"First", "One.\r\n"});
    SourceDatabase second = MixedSource();
    second.Solves(kAtoK).push_back({"Second", "Two.\r\n"});

    // `reached` tells the parent that the child's pack has arrived at its exchange; `resume` lets
    // that pack go on.
    std::array<int, 2> reached{};
    std::array<int, 2> resume{};
    ASSERT_EQ(::pipe(reached.data()), 0);
    ASSERT_EQ(::pipe(resume.data()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reached[0]);
        ::close(resume[1]);
        PackOptions options;
        options.step = [&reached, &resume](std::string_view step) {
            char byte = 0;
            // Every step except "exchange" passes straight through. At the exchange the hook
            // reports arrival, then blocks until the parent writes a byte. If either call fails,
            // the hook returns false and the pack fails.
            return step != "exchange" ||
                   (::write(reached[1], "x", 1) == 1 && ::read(resume[0], &byte, 1) == 1);
        };
        Diagnostics ignored;
        ::_exit(PackDatabase(first, db.Root(), ignored, options) ? 0 : 1);
    }
    ::close(reached[1]);
    ::close(resume[0]);
    char byte = 0;
    const bool firstWaits = ::read(reached[0], &byte, 1) == 1;
    Diagnostics secondDiagnostics;
    // The second pack is attempted only while the first is known to be waiting at its exchange.
    const bool secondPacked = firstWaits && PackDatabase(second, db.Root(), secondDiagnostics);
    // This write happens before any assertion can return early, so a waiting child is never left
    // blocked.
    const bool resumed = ::write(resume[1], "x", 1) == 1; // the first pack goes on
    ::close(resume[1]);
    ::close(reached[0]);
    int status = 0;
    // The child is reaped before the ASSERTs below can return, so no pack is left running past the
    // test.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(firstWaits) << "the first pack ended before its exchange";
    ASSERT_TRUE(resumed);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first pack failed";
    EXPECT_FALSE(secondPacked);
    ASSERT_EQ(secondDiagnostics.errors.size(), 1u);
    EXPECT_NE(secondDiagnostics.errors[0].find("another pack"), std::string::npos)
        << secondDiagnostics.errors[0];
    // The first pack's added title loads, so it is the first pack's database that ended up in
    // place.
    EXPECT_EQ(Loaded("First", kAtoK, db.Root()), "One.\r\n");
    EXPECT_TRUE(HoldsOwnFolder(db.Root() / "db"));
    EXPECT_EQ(NamesIn(db.Root()), rootBefore);
}

// A power failure at any moment leaves db/ whole: the new files and the build folder's entries
// (those carried over too) reach the disk before the exchange puts the folder in db/'s place, and
// the exchange itself, an entry of the root folder, right after it.
TEST(PackDatabaseTest, FlushesTheNewDatabaseBeforeTheExchangeAndTheRootAfterIt)
{
    FixtureDatabase db;
    db.Write("velm.~m_", "the last solve loaded");
    Diagnostics diagnostics;
    std::vector<std::string> calls;
    {
        // Records flush, link and rename calls made under the root while the pack runs.
        const testing::SyncCallLog log(db.Root());
        ASSERT_TRUE(PackDatabase(MixedSource(), db.Root(), diagnostics)) << diagnostics.errors[0];
        calls = log.Calls();
    }
    // The build folder's name has the process number and a random part.
    const std::regex build("db\\.packing-[0-9]+-[0-9a-f]+");
    for (std::string& call : calls) {
        call = std::regex_replace(call, build, "BUILD");
    }
    // Order matters: the four new files are flushed, the scratch file is linked into the build
    // folder, and the build folder is flushed. Only then is the folder renamed to db, and the root
    // is flushed last so the rename itself is made durable.
    const std::vector<std::string> expected{
        "sync BUILD/ibm_a-k.db",
        "sync BUILD/ibm_a-k.map",
        "sync BUILD/ibm_l-z.db",
        "sync BUILD/ibm_l-z.map",
        "link db/velm.~m_ BUILD/velm.~m_",
        "sync BUILD",
        "rename BUILD db",
        "sync .",
    };
    EXPECT_EQ(calls, expected);
}

// A file system that keeps no flush (fsync refused with EINVAL, as some network and user-space
// file systems do) packs all the same; one that fails to write what it was given fails the pack.
TEST(PackDatabaseTest, FlushesWhatTheFileSystemCanFlush)
{
    const struct {
        int error;
        bool packs;
    } cases[] = {{EINVAL, true}, {ENOTSUP, true}, {EIO, false}, {ENOSPC, false}};
    for (const auto& each : cases) {
        FixtureDatabase db;
        Diagnostics diagnostics;
        bool packed = false;
        {
            testing::SyncCallLog log(db.Root());
            // Every flush during this pack fails with the case's error code.
            log.FailSyncs(each.error);
            packed = PackDatabase(MixedSource(), db.Root(), diagnostics);
        }
        EXPECT_EQ(packed, each.packs) << std::strerror(each.error);
        if (each.packs) {
            EXPECT_TRUE(diagnostics.errors.empty());
            EXPECT_EQ(Loaded("Zephyr\x99", kLtoZ, db.Root()), Lines(kBlockSize + 1));
        } else {
            ASSERT_FALSE(diagnostics.errors.empty());
            // The error has to carry the system's own text for the code.
            EXPECT_NE(diagnostics.errors[0].find(std::strerror(each.error)), std::string::npos)
                << diagnostics.errors[0];
            // The database folder stays as it was: the fixture's empty files.
            EXPECT_EQ(db.Read("ibm_l-z.map"), "");
        }
    }
}

// Links planted in db/ at the names packs of the earlier design wrote their temporary files
// under, pointing outside it: nothing is written through them, and db/ gets regular files.
TEST(PackDatabaseTest, WritesThroughNoLinkPlantedInTheDatabaseFolder)
{
    FixtureDatabase db;
    SourceDatabase source = MixedSource();
    Diagnostics diagnostics;
    ASSERT_TRUE(PackDatabase(source, db.Root(), diagnostics));
    const std::string precious = "must stay as it is";
    db.Write("../precious.txt", precious);
    const std::vector<std::string> files{"ibm_a-k.db", "ibm_a-k.map", "ibm_l-z.db", "ibm_l-z.map"};
    for (const std::string& file : files) {
        // The links carry this process's number, which is the name an in-process pack of the
        // earlier design would have used.
        std::filesystem::create_symlink("../precious.txt",
                                        db.Db(file + ".packing-" + std::to_string(::getpid())));
    }
    source.Solves(kAtoK).push_back({"Added", "New.\r\n"});
    EXPECT_TRUE(PackDatabase(source, db.Root(), diagnostics));

    EXPECT_EQ(db.Read("../precious.txt"), precious);
    for (const std::string& file : files) {
        // symlink_status does not follow a link, so a link left at the final name would fail this
        // check instead of reading as its target.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(db.Db(file))))
            << file;
    }
    EXPECT_EQ(Loaded("Added", kAtoK, db.Root()), "New.\r\n");
}

TEST(PackDatabaseTest, RefusalWritesNoDatabaseFolder)
{
    FixtureDatabase db;
    SourceDatabase source;
    source.Solves(kAtoK) = {{"Bad\nTitle", "text"}};
    Diagnostics diagnostics;
    // The solve is refused before anything is created, so even the missing target folder must not
    // appear.
    EXPECT_FALSE(PackDatabase(source, db.Root() / "fresh", diagnostics));
    EXPECT_FALSE(std::filesystem::exists(db.Root() / "fresh"));
}

TEST(CheckSourceTest, WarnsOfWhatTheLoaderDropsAndOfHiddenDuplicates)
{
    struct Case {
        std::string name;
        std::string text;
        std::string warning; // empty: no warning
    };
    const std::vector<Case> cases{
        {"trailing blanks", "Go north.  ", "ends in blanks"},
        {"leading blanks of a one-block solve", "  Go north.", "start of its last block"},
        {"blank opening the last block", Lines(kBlockSize) + " tail", "start of its last block"},
        {"leading blanks before the last block", "  " + Lines(kBlockSize + 10), ""},
        {"blank at the end of a full block", Lines(kBlockSize - 1) + " more", ""},
        {"text of blanks only", "   ", "start of its last block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceDatabase source;
        source.Solves(kAtoK) = {{"Amber", c.text}};
        Diagnostics diagnostics;
        EXPECT_TRUE(CheckSource(source, diagnostics));
        if (c.warning.empty()) {
            EXPECT_TRUE(diagnostics.warnings.empty());
            continue;
        }
        ASSERT_FALSE(diagnostics.warnings.empty());
        EXPECT_NE(diagnostics.warnings[0].find("\"Amber\""), std::string::npos);
        EXPECT_NE(diagnostics.warnings[0].find(c.warning), std::string::npos)
            << diagnostics.warnings[0];

        // What the warning announces is what the program shows.
        FixtureDatabase db;
        ASSERT_TRUE(PackDatabase(source, db.Root(), diagnostics));
        // Start of the last block. Example: Lines(1024) + " tail" is 1029 bytes, (1028 / 1024) *
        // 1024 = 1024, and the last block is " tail". For "  Go north." (11 bytes) it is 0.
        const std::size_t lastBlock = (c.text.size() - 1) / kBlockSize * kBlockSize;
        const std::string_view last = std::string_view(c.text).substr(lastBlock);
        const std::size_t first = last.find_first_not_of(' ');
        // The expected text is everything before the last block, followed by the last block
        // trimmed of blanks at both ends. A last block of blanks only becomes empty.
        const std::string expected =
            c.text.substr(0, lastBlock) +
            std::string(first == std::string_view::npos
                            ? std::string_view{}
                            : last.substr(first, last.find_last_not_of(' ') - first + 1));
        SourceDatabase unpacked;
        ASSERT_TRUE(UnpackDatabase(db.Root(), unpacked, diagnostics));
        EXPECT_EQ(unpacked.Solves(kAtoK)[0].text, expected);
    }

    SourceDatabase duplicates;
    // Exactly one warning, naming entry 3 (counted from 1). The third entry repeats the first
    // exactly, while "lark" differs from them only in case.
    duplicates.Solves(kLtoZ) = {{"Lark", "one"}, {"lark", "two"}, {"Lark", "three"}};
    Diagnostics diagnostics;
    EXPECT_TRUE(CheckSource(duplicates, diagnostics));
    ASSERT_EQ(diagnostics.warnings.size(), 1u);
    EXPECT_NE(diagnostics.warnings[0].find("entry 3"), std::string::npos);
}

TEST(SourceLayoutTest, SplitsManifestAtEveryLineEnd)
{
    // LF ends a line and a CR directly before it is dropped. A final LF adds no empty title, an
    // unterminated last line is kept, and a CR not followed by LF stays in the title. Bytes and
    // lone blanks pass through unchanged.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"", {}},
        {"A\n", {"A"}},
        {"A", {"A"}},
        {"\n", {""}},
        {"A\n\nB", {"A", "", "B"}},
        {"A\r\n", {"A"}},
        {"A\r\n\r\nB\r\n", {"A", "", "B"}},
        {"A\rB\r\r\nC\r", {"A\rB\r", "C\r"}},
        {"\xE9t\xE9\n \n", {"\xE9t\xE9", " "}},
    };
    for (const auto& [manifest, titles] : cases) {
        EXPECT_EQ(SplitManifest(manifest), titles) << Quoted(manifest);
    }
}

TEST(SourceLayoutTest, ReportsMissingFiles)
{
    FixtureDatabase db;
    const auto source = db.Root() / "source";
    Diagnostics diagnostics;
    SourceDatabase read;
    EXPECT_FALSE(ReadSourceLayout(source, read, diagnostics));
    // With neither collection folder present, each manifest gives its own error.
    EXPECT_EQ(diagnostics.errors.size(), 2u); // both manifests

    std::filesystem::create_directories(source / "ibm_a-k");
    std::filesystem::create_directories(source / "ibm_l-z");
    // The manifest lists two titles, but only the first numbered text file exists; files are named
    // by position, from 0001.
    WriteFileBytes(source / "ibm_a-k" / "titles.txt", "Amber\nBrass\n");
    WriteFileBytes(source / "ibm_a-k" / "0001.txt", "Go.\r\n");
    WriteFileBytes(source / "ibm_l-z" / "titles.txt", "");
    diagnostics = {};
    EXPECT_FALSE(ReadSourceLayout(source, read, diagnostics));
    ASSERT_EQ(diagnostics.errors.size(), 1u);
    EXPECT_NE(diagnostics.errors[0].find("0002.txt"), std::string::npos);
    EXPECT_NE(diagnostics.errors[0].find("\"Brass\""), std::string::npos);
    // With the system's reason; a folder in a text file's place is not read as one.
    EXPECT_NE(diagnostics.errors[0].find(": No such file or directory"), std::string::npos)
        << diagnostics.errors[0];
    // A folder at the text file's name is reported as not a regular file, not read as an empty
    // text.
    std::filesystem::create_directories(source / "ibm_a-k" / "0002.txt");
    diagnostics = {};
    EXPECT_FALSE(ReadSourceLayout(source, read, diagnostics));
    ASSERT_EQ(diagnostics.errors.size(), 1u);
    EXPECT_NE(diagnostics.errors[0].find("0002.txt\": not a regular file"), std::string::npos)
        << diagnostics.errors[0];
    std::filesystem::remove(source / "ibm_a-k" / "0002.txt");

    // An empty text file is accepted and gives an empty text.
    WriteFileBytes(source / "ibm_a-k" / "0002.txt", "");
    diagnostics = {};
    EXPECT_TRUE(ReadSourceLayout(source, read, diagnostics));
    EXPECT_EQ(read.Solves(kAtoK).size(), 2u);
    EXPECT_TRUE(read.Solves(kLtoZ).empty());

    // A non-empty folder is not overwritten unless asked.
    EXPECT_FALSE(WriteSourceLayout(read, source, false, diagnostics));
    EXPECT_TRUE(WriteSourceLayout(read, source, true, diagnostics));
}

TEST(UnpackDatabaseTest, NamesTheSolveWhoseBlocksCannotBeRead)
{
    struct Case {
        std::string name;
        std::string line;
        std::string mention;
    };
    const std::vector<Case> cases{
        {"missing data file", testing::IndexLine("ibm_a-k.d05", 0, 1, "Gone"), "ibm_a-k.d05"},
        {"blocks past the end", testing::IndexLine("ibm_a-k.db", 1024, 2, "Gone"), "past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDatabase db;
        // Gives the map a valid line before the bad one, so the error must name the bad title and
        // not just fail.
        db.AddSolve(kAtoK, "Here", Lines(kBlockSize + 1));
        db.Append("ibm_a-k.map", c.line);
        SourceDatabase unpacked;
        Diagnostics diagnostics;
        EXPECT_FALSE(UnpackDatabase(db.Root(), unpacked, diagnostics));
        ASSERT_EQ(diagnostics.errors.size(), 1u);
        EXPECT_NE(diagnostics.errors[0].find("\"Gone\""), std::string::npos);
        EXPECT_NE(diagnostics.errors[0].find(c.mention), std::string::npos)
            << diagnostics.errors[0];
    }
}

} // namespace
} // namespace orvane::tools

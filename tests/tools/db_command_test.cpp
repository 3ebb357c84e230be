/*
 * Tests the orvane-db command line end to end: show, list, grep, pack and unpack, with their exit
 * codes, standard output and standard error, their usage and help lines, and the help of the
 * sibling tools. Each test builds a database in a FixtureDatabase folder and then runs commands in
 * one of two ways: through RunInProcess, or as the real program started by RunProgram. RunProgram
 * forks, points the child's standard output and error at files in a capture folder, and reads them
 * back into a ToolRun. Most tests keep their cases in a table and check each run against its row.
 * In some tables the rows run in order, and later rows rely on what earlier ones packed or
 * unpacked.
 */
#include "database/solve_loader.h"
#include "db_command.h"
#include "fixture_database.h"
#include "source_layout.h"
#include "tool_run.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::tools
{
namespace
{

using database::CollectionId;
using database::LoadErrorNote;
using testing::FixtureDatabase;
using testing::IndexLine;

// Where a program run by RunProgram writes its standard output.
enum class StandardOutput {
    Captured, // a file, read back into ToolRun::out
    Full,     // /dev/full: every write fails with ENOSPC, as on a full disk
    Closed,   // no standard output at all: every write fails with EBADF
};

// Runs the program `tool` in `workDir`, its arguments handed over as they are, without a shell.
ToolRun RunProgram(const std::string& tool, const std::filesystem::path& workDir,
                   const std::vector<std::string>& args, const std::filesystem::path& captureDir,
                   StandardOutput output = StandardOutput::Captured)
{
    // Both capture files sit in captureDir, which the tests pass as the database root; that is why
    // "stdout" and "stderr" show up in the root listing at the end of the letter-case test.
    const std::filesystem::path outPath = captureDir / "stdout";
    const std::filesystem::path errPath = captureDir / "stderr";
    // execv takes non-const char pointers, so the const_casts are needed. The strings outlive the
    // call because the child execs before this function returns.
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // execv needs its argument list closed by a null pointer.
    argv.push_back(nullptr);

    // The child sets up its descriptors and folder, then execs; only the parent goes on past the
    // if below.
    const pid_t child = ::fork();
    if (child == 0) {
        // Full sends output to /dev/full. Captured and Closed both open the capture file here, and
        // Closed shuts descriptor 1 again below.
        const int out = ::open(output == StandardOutput::Full ? "/dev/full" : outPath.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Any failure while setting up ends the child with 126. This keeps it apart from 127,
        // which means execv itself failed, for example because the tool path is wrong.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(workDir.c_str()) != 0) {
            ::_exit(126);
        }
        // Closed is applied only after the dup2 calls and chdir have succeeded, so the program
        // starts with descriptor 1 unopened and every write to it fails with EBADF.
        if (output == StandardOutput::Closed) {
            ::close(1);
        }
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    ToolRun run;
    int status = 0;
    // exitCode is set only on a normal exit; a failed fork or wait, or a death by signal, leaves
    // the ToolRun default.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    // Both files are read back even when the run failed, so the assertions can print what the
    // program said.
    ReadFileBytes(outPath, run.out);
    ReadFileBytes(errPath, run.err);
    return run;
}

// Runs the real orvane-db so.
ToolRun RunExecutable(const std::filesystem::path& workDir, const std::vector<std::string>& args,
                      const std::filesystem::path& captureDir,
                      StandardOutput output = StandardOutput::Captured)
{
    // ORVANE_DB_TOOL is the path of the built program, defined outside this file.
    return RunProgram(ORVANE_DB_TOOL, workDir, args, captureDir, output);
}

// Builds count numbered lines, each ending in CR LF, to make long texts; Lines(2, "cut") gives
// "cut-0.\r\ncut-1.\r\n".
std::string Lines(std::size_t count, std::string_view word)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += std::string(word) + "-" + std::to_string(i) + ".\r\n";
    }
    return text;
}

// Checks show's exit code: 0 when the solve loads whole, 1 when no solve has the title, and 2 when
// it is found but fails to load. In the last case the output is what loaded, followed by the error
// note.
TEST(ShowCommandTest, ExitCodeTellsLoadedNotFoundAndErrorNote)
{
    FixtureDatabase db;
    // Stored with the single byte 0xE9; plain show must print the two bytes 0xC3 0xA9 that
    // amberUtf8 holds, while --bytes prints the stored bytes unchanged.
    const std::string amber = "Caf\xE9 au lait.\r\n" + Lines(200, "north");
    const std::string amberUtf8 = "Caf\xC3\xA9 au lait.\r\n" + Lines(200, "north");
    // A text that already contains an error note must still show with exit 0, so the exit code
    // comes from the load and not from the bytes of the text.
    const std::string quoting = "Part one.\r\n" + LoadErrorNote(9, 2048);
    // The same title goes into both collections, so the cases can check which one the default and
    // --collection pick.
    const std::string shared1 = "The A to K solve.\r\n";
    const std::string shared2 = "The L to Z solve.\r\n";
    const std::string cut = Lines(250, "cut");
    db.AddSolve(CollectionId::AtoK, "Amber Quest", amber);
    db.AddSolve(CollectionId::AtoK, "Quoted Note", quoting);
    db.AddSolve(CollectionId::AtoK, "Shared", shared1);
    // An index line that names a data file no solve was ever written to.
    db.Append("ibm_a-k.map", IndexLine("ibm_a-k.d09", 0, 1, "Gone"));
    db.AddSolve(CollectionId::LtoZ, "Shared", shared2);
    db.AddSolve(CollectionId::LtoZ, "-dash", "Dashed.\r\n");
    // The line claims three blocks; the data file holds two of them.
    const std::string cutLine = db.AddSolve(CollectionId::LtoZ, "Cut", cut.substr(0, 2048));
    // AddSolve appended cutLine last, so cutting its length off the end drops that line; it is
    // replaced by one at offset 2048 that claims three blocks.
    const std::string lzIndex = db.Read("ibm_l-z.map");
    db.Write("ibm_l-z.map", lzIndex.substr(0, lzIndex.size() - cutLine.size()) +
                                IndexLine("ibm_l-z.db", std::int64_t{1024} * 2, 3, "Cut"));

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
    };
    // Exact title match: "amber quest" in lower case is not found, and a title in the other
    // collection counts as not found.
    const std::vector<Case> cases{
        {{"show", "Amber Quest"}, 0, amberUtf8},
        {{"show", "Amber Quest", "--bytes"}, 0, amber},
        {{"show", "Quoted Note"}, 0, quoting},
        {{"show", "Shared"}, 0, shared1},
        {{"show", "Shared", "--collection", "2"}, 0, shared2},
        {{"show", "--collection=1", "Shared"}, 0, shared1},
        {{"show", "--", "-dash"}, 0, "Dashed.\r\n"},
        {{"show", "Nowhere"}, 1, ""},
        {{"show", "amber quest"}, 1, ""},
        {{"show", "Amber Quest", "--collection", "2"}, 1, ""},
        {{"show", "Gone"}, 2, LoadErrorNote(0, 0)},
        {{"show", "Gone", "--collection", "2"}, 1, ""},
        {{"show", "Cut"}, 2, cut.substr(0, 1048) + "\r\n" + LoadErrorNote(1048, 2048)},
    };
    // Each case runs the real program in the root and captures into the root.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolRun run = RunExecutable(db.Root(), c.args, db.Root());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.out);
        // Standard error is empty exactly when the exit is 0; "not found" and load errors both
        // write a message there.
        EXPECT_EQ(run.err.empty(), c.exitCode == 0) << run.err;
    }
    // Loaded as the program loads: staged in the scratch file of the current directory's db/.
    EXPECT_EQ(db.Read("velm.~m_"), cut.substr(0, 2048));

    // --root names the folder that holds db/; without a database there the index is named as
    // unreadable, with the system's reason, rather than the title as not found.
    const std::filesystem::path parent = db.Root().parent_path();
    // A relative --root is resolved against the working folder, so the run starts from the parent
    // and names the root by its last component.
    ToolRun run = RunInProcess(parent, {"show", "Shared", "--root", db.Root().filename()});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, shared1);
    run = RunInProcess(db.Root(), {"show", "Shared", "--root", "nowhere"});
    EXPECT_EQ(run.exitCode, kExitFailed);
    EXPECT_EQ(run.out, "");
    // The message gives the working folder joined with --root, db/ and the A to K index, the first
    // file read.
    EXPECT_EQ(run.err, "orvane-db: cannot read \"" +
                           (db.Root() / "nowhere/db/ibm_a-k.map").string() +
                           "\": No such file or directory\n");
}

// An index that cannot be read fails list, show and grep with the index and the system's reason,
// rather than give an empty list or say that no solve has the title or the text.
TEST(ShowCommandTest, UnreadableIndexGivesTheSystemsReason)
{
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"show", "Lantern"}, "ibm_a-k.map\": No such file or directory"},
        {{"show", "Lantern", "--collection", "2"}, "ibm_l-z.map\": not a regular file"},
        {{"list", "1"}, "ibm_a-k.map\": No such file or directory"},
        {{"list", "2"}, "ibm_l-z.map\": not a regular file"},
        {{"grep", "south"}, "ibm_a-k.map\": No such file or directory"},
        {{"grep", "south", "--collection", "2"}, "ibm_l-z.map\": not a regular file"},
        {{"grep", "south", "--root", "elsewhere"},
         "elsewhere/db/ibm_a-k.map\": No such file or directory"},
    };
    // Both indexes are removed and a directory takes the place of the L to Z index, so the two
    // collections fail with different reasons.
    FixtureDatabase db;
    db.AddSolve(CollectionId::LtoZ, "Lantern", "Go south.\r\n");
    db.Remove("ibm_a-k.map");
    db.Remove("ibm_l-z.map");
    std::filesystem::create_directory(db.Db("ibm_l-z.map"));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolRun run = RunInProcess(db.Root(), c.args);
        // The exit is 1 for every command, including the list and grep runs that could otherwise
        // end with empty output.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // Only the tail of the message is compared, because the path in front depends on the
        // fixture folder.
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

// Output that cannot be written (standard output on a full disk, or closed) fails show, list and
// grep with the system's reason, rather than end as if the listing, the solve or the matches had
// been written whole.
TEST(ShowCommandTest, OutputThatCannotBeWrittenFails)
{
    // Two hundred lines make output large enough that the write failure appears during the run,
    // not only at the end.
    FixtureDatabase db;
    db.AddSolve(CollectionId::AtoK, "Amber", Lines(200, "north"));
    const std::vector<std::vector<std::string>> commands{
        {"show", "Amber"}, {"list", "1"}, {"grep", "north"}, {"grep", "north", "--titles"}};
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // A fresh stream for each command, since a stream that failed stays in its error state.
        std::ofstream full("/dev/full");
        ASSERT_TRUE(full.is_open());
        std::ostringstream err;
        // RunDbTool writes to the stream it is given, so this checks the error path of the command
        // code without a child process.
        EXPECT_EQ(RunDbTool(args, full, err, db.Root()), 1);
        EXPECT_EQ(err.str(), "orvane-db: cannot write the output: No space left on device\n");

        // The program itself, its standard output closed, then on a full device.
        ToolRun run = RunExecutable(db.Root(), args, db.Root(), StandardOutput::Closed);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "orvane-db: cannot write the output: Bad file descriptor\n");
        // A full device fails with ENOSPC at the program level too, through the real standard
        // output.
        run = RunExecutable(db.Root(), args, db.Root(), StandardOutput::Full);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "orvane-db: cannot write the output: No space left on device\n");
    }
}

// Every malformed line exits with the usage code, writes exactly one line to standard error and
// prints nothing.
TEST(DbToolUsageTest, WrongCommandLinesExitWithUsage)
{
    FixtureDatabase db;
    // For example: no command at all, "list 3" (a collection that does not exist), "show A B" (two
    // titles), and "-dash" written without "--" in front of it.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"bogus"},
        {"pack"},
        {"pack", "a", "b"},
        {"pack", "a", "--collection", "1"},
        {"unpack", "a", "--root"},
        {"list"},
        {"list", "3"},
        {"list", "one"},
        {"show"},
        {"show", "A", "B"},
        {"show", "A", "--collection", "0"},
        {"show", "-dash"},
    };
    for (const auto& args : cases) {
        const ToolRun run = RunInProcess(db.Root(), args);
        EXPECT_EQ(run.exitCode, kExitUsage) << ::testing::PrintToString(args);
        // One line, ending in the pointer to the help.
        EXPECT_TRUE(run.err.ends_with("; see 'orvane-db --help'\n")) << run.err;
        // Counting newlines makes sure the message is a single line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // --help among any command's options shows the help, whatever else the line holds.
    const std::vector<std::vector<std::string>> helps{
        {"--help"}, {"-h"}, {"help"}, {"grep", "--help"}, {"show", "A", "--help", "B"},
    };
    for (const auto& args : helps) {
        const ToolRun help = RunInProcess(db.Root(), args);
        EXPECT_EQ(help.exitCode, kExitOk) << ::testing::PrintToString(args);
        EXPECT_EQ(help.out, DbToolUsage());
        EXPECT_EQ(help.err, "");
    }
    // After "--", "--help" is a title; none exists, so the lookup fails instead of printing help.
    const ToolRun title = RunInProcess(db.Root(), {"show", "--", "--help"});
    EXPECT_EQ(title.exitCode, kExitFailed);
    EXPECT_EQ(title.err, "orvane-db: no solve is titled \"--help\"\n");
}

// Every tool of the folder answers --help with its usage on standard output and 0, and a wrong
// command line with one line that points to the help.
TEST(DbToolUsageTest, EveryToolAnswersHelp)
{
    // Every tool is run as a real program, so its own argument parsing and exit code are under
    // test.
    FixtureDatabase db;
    struct Case {
        std::string name;
        std::string path;
        std::vector<std::string> args;
        int exitCode;
        std::string outStart; // empty: nothing on standard output
        std::string errStart; // empty: nothing on standard error
    };
    const std::vector<Case> cases{
        {"orvane-db", ORVANE_DB_TOOL, {"--help"}, 0, "Usage: orvane-db COMMAND", ""},
        {"orvane-db", ORVANE_DB_TOOL, {"frobnicate"}, 64, "", "orvane-db: unknown command"},
        {"orvane-bigdb", ORVANE_BIGDB_TOOL, {"--help"}, 0, "Usage: orvane-bigdb OUT_DIR", ""},
        {"orvane-bigdb", ORVANE_BIGDB_TOOL, {"-h"}, 0, "Usage: orvane-bigdb OUT_DIR", ""},
        {"orvane-bigdb", ORVANE_BIGDB_TOOL, {"out"}, 64, "", "orvane-bigdb: takes OUT_DIR and"},
        {"orvane-bigdb",
         ORVANE_BIGDB_TOOL,
         {"out", "many"},
         64,
         "",
         "orvane-bigdb: N_PER_COLLECTION must be a number from 0 to "},
        {"orvane-sample", ORVANE_SAMPLE_TOOL, {"--help"}, 0, "Usage: orvane-sample OUTDIR", ""},
        {"orvane-sample", ORVANE_SAMPLE_TOOL, {}, 64, "", "orvane-sample: takes one folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + ::testing::PrintToString(c.args));
        const ToolRun run = RunProgram(c.path, db.Root(), c.args, db.Root());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(run.out.starts_with(c.outStart)) << run.out;
        // Every string starts with "", so this check is what makes an empty outStart mean the
        // output is empty.
        EXPECT_EQ(run.out.empty(), c.outStart.empty()) << run.out;
        EXPECT_TRUE(run.err.starts_with(c.errStart)) << run.err;
        if (c.errStart.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            // A wrong command line must name its own tool in the pointer to the help.
            EXPECT_TRUE(run.err.ends_with("; see '" + c.name + " --help'\n")) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }
    // The tools that write a folder took --help for no folder name.
    EXPECT_FALSE(std::filesystem::exists(db.Root() / "--help"));
    // "-h" was passed to orvane-bigdb above and must not have created a folder either.
    EXPECT_FALSE(std::filesystem::exists(db.Root() / "-h"));
}

// Packs a source folder into out/, lists both collections, then unpacks it and compares the files
// with the source.
TEST(DbToolCommandsTest, PackListUnpackThroughSourceFolder)
{
    FixtureDatabase db;
    SourceDatabase source;
    // An empty title and a title with trailing spaces must come through pack and list unchanged.
    source.Solves(CollectionId::AtoK) = {
        {"Kestrel", "K.\r\n"}, {"", "Empty title.\r\n"}, {"Caf\xC3\xA9", "C.\r\n"}};
    source.Solves(CollectionId::LtoZ) = {{"Zebra", "Z.\r\n"}, {"Lark  ", "L.\r\n"}};
    Diagnostics diagnostics;
    ASSERT_TRUE(WriteSourceLayout(source, db.Root() / "src", false, diagnostics));

    ToolRun run = RunInProcess(db.Root(), {"pack", "src", "--root", "out"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(database::CheckDatabaseFiles(db.Root() / "out"));

    run = RunInProcess(db.Root(), {"list", "1", "--root", "out"});
    EXPECT_EQ(run.exitCode, kExitOk);
    // list prints titles as stored, one per line; the empty title gives an empty line.
    EXPECT_EQ(run.out, "Kestrel\n\nCaf\xC3\xA9\n");
    run = RunInProcess(db.Root(), {"list", "--root=out", "2"});
    EXPECT_EQ(run.out, "Zebra\nLark  \n");
    // Without --root the fixture's own db/ is read; its L to Z index holds no solve, so the output
    // is empty with exit 0.
    run = RunInProcess(db.Root(), {"list", "2"});
    EXPECT_EQ(run.exitCode, kExitOk) << "the fixture's own empty index";
    EXPECT_EQ(run.out, "");
    // A working folder with no db/ fails with the full path of the index that could not be read.
    run = RunInProcess(db.Root() / "nowhere", {"list", "2"});
    EXPECT_EQ(run.exitCode, kExitFailed);
    EXPECT_TRUE(run.err.ends_with("/nowhere/db/ibm_l-z.map\": No such file or directory\n"))
        << run.err;

    run = RunInProcess(db.Root(), {"unpack", "back", "--root", "out"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    for (const char* file : {"ibm_a-k/titles.txt", "ibm_a-k/0001.txt", "ibm_a-k/0002.txt",
                             "ibm_a-k/0003.txt", "ibm_l-z/titles.txt", "ibm_l-z/0002.txt"}) {
        std::string original;
        std::string back;
        ASSERT_TRUE(ReadFileBytes(db.Root() / "src" / file, original));
        ASSERT_TRUE(ReadFileBytes(db.Root() / "back" / file, back)) << file;
        EXPECT_EQ(back, original) << file;
    }
    // A second unpack into the same folder must fail because the folder is no longer empty.
    run = RunInProcess(db.Root(), {"unpack", "back", "--root", "out"});
    EXPECT_EQ(run.exitCode, kExitFailed) << "the folder is no longer empty";
}

// Without --root every command takes the db/ of the current directory: the real program run in a
// folder that holds db/, then in one that does not, where pack makes it.
TEST(DbToolCommandsTest, CurrentDirectoryIsTheDefaultRoot)
{
    // The root holds a database with one A to K solve; bare holds only a source folder.
    FixtureDatabase db;
    db.AddSolve(CollectionId::AtoK, "Amber", "Go north.\r\n");
    const std::filesystem::path bare = db.Root() / "bare";
    SourceDatabase source;
    source.Solves(CollectionId::LtoZ) = {{"Lark", "Go south.\r\n"}};
    Diagnostics diagnostics;
    ASSERT_TRUE(WriteSourceLayout(source, db.Root() / "src", false, diagnostics));
    ASSERT_TRUE(WriteSourceLayout(source, bare / "src", false, diagnostics));

    struct Case {
        std::filesystem::path dir;
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string errHas; // empty: nothing on standard error
    };
    // The path in the message is relative because the default root is the current folder.
    const std::string missing = "cannot read \"db/ibm_a-k.map\": No such file or directory\n";
    // Rows run in order. unpack reads the old database before pack replaces it with the source's
    // single L to Z solve, which the following "list 2" then shows.
    const std::vector<Case> cases{
        {db.Root(), {"list", "1"}, 0, "Amber\n", ""},
        {db.Root(), {"show", "Amber"}, 0, "Go north.\r\n", ""},
        {db.Root(), {"grep", "north", "--titles"}, 0, "1\tAmber\n", ""},
        {db.Root(), {"unpack", "back"}, 0, "unpacked 1 + 0 solves into back\n", ""},
        {db.Root(), {"pack", "src"}, 0, "packed 0 + 1 solves into db\n", ""},
        {db.Root(), {"list", "2"}, 0, "Lark\n", ""},
        {bare, {"list", "1"}, 1, "", missing},
        {bare, {"show", "Amber"}, 1, "", missing},
        {bare, {"grep", "north"}, 1, "", missing},
        {bare, {"unpack", "back"}, 1, "", missing},
        {bare, {"pack", "src"}, 0, "packed 0 + 1 solves into db\n", ""},
        {bare, {"show", "Lark"}, 0, "Go south.\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.filename().string() + " " + ::testing::PrintToString(c.args));
        const ToolRun run = RunExecutable(c.dir, c.args, db.Root());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.out);
        if (c.errHas.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
        }
    }
    // Only the run in the root unpacked; the failed unpack in bare made no folder.
    EXPECT_TRUE(std::filesystem::exists(db.Root() / "back/ibm_a-k/0001.txt"));
    EXPECT_FALSE(std::filesystem::exists(bare / "back"));
}

// A database copied from media whose names ignore letter case ("DB/IBM_A-K.MAP") is found by every
// command as the program finds it, and pack replaces it in place: no second db/ beside DB/, and
// none of the old upper-case files left among the new ones.
TEST(DbToolCommandsTest, EveryCommandFindsTheDatabaseInAnyLetterCase)
{
    FixtureDatabase db;
    db.AddSolve(CollectionId::AtoK, "Amber", "Go north.\r\n");
    db.AddSolve(CollectionId::LtoZ, "Lark", "Go south.\r\n");
    // Every database file, and then the db folder itself, is renamed to upper case.
    for (const char* file : {"ibm_a-k.map", "ibm_a-k.db", "ibm_l-z.map", "ibm_l-z.db"}) {
        std::string upper = file;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        std::filesystem::rename(db.Db(file), db.Db(upper));
    }
    std::filesystem::rename(db.Root() / "db", db.Root() / "DB");
    SourceDatabase source;
    source.Solves(CollectionId::AtoK) = {{"Kestrel", "K.\r\n"}};
    Diagnostics diagnostics;
    ASSERT_TRUE(WriteSourceLayout(source, db.Root() / "src", false, diagnostics));

    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Rows run in order. After pack, only Kestrel remains, so "list 2" is empty, and pack reports
    // DB, the folder it found.
    const std::vector<Case> cases{
        {{"list", "1"}, "Amber\n"},
        {{"list", "2"}, "Lark\n"},
        {{"show", "Lark"}, "Go south.\r\n"},
        {{"grep", "north", "--titles"}, "1\tAmber\n"},
        {{"unpack", "back"}, "unpacked 1 + 1 solves into back\n"},
        {{"pack", "src"}, "packed 1 + 0 solves into DB\n"},
        {{"list", "1"}, "Kestrel\n"},
        {{"list", "2"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolRun run = RunExecutable(db.Root(), c.args, db.Root());
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
    std::string back;
    EXPECT_TRUE(ReadFileBytes(db.Root() / "back/ibm_l-z/0001.txt", back));
    // unpack wrote the L to Z solve from the upper-case files.
    EXPECT_EQ(back, "Go south.\r\n");
    std::vector<std::string> root;
    for (const auto& entry : std::filesystem::directory_iterator(db.Root())) {
        root.push_back(entry.path().filename().string());
    }
    std::sort(root.begin(), root.end());
    // No lower-case db/ beside DB; stdout and stderr are RunProgram's capture files.
    EXPECT_EQ(root, (std::vector<std::string>{"DB", "back", "src", "stderr", "stdout"}));
    std::vector<std::string> packed;
    for (const auto& entry : std::filesystem::directory_iterator(db.Root() / "DB")) {
        packed.push_back(entry.path().filename().string());
    }
    std::sort(packed.begin(), packed.end());
    // velm.~m_ is the scratch file left when show loaded a solve, and pack keeps it.
    EXPECT_EQ(packed, (std::vector<std::string>{"ibm_a-k.db", "ibm_a-k.map", "ibm_l-z.db",
                                                "ibm_l-z.map", "velm.~m_"}));
}

TEST(DbToolCommandsTest, PackWarnsOnStderrAndRefusesWithoutWriting)
{
    FixtureDatabase db;
    const auto dir = db.Root() / "src";
    std::filesystem::create_directories(dir / "ibm_a-k");
    std::filesystem::create_directories(dir / "ibm_l-z");
    WriteFileBytes(dir / "ibm_a-k" / "titles.txt", "Amber\n");
    // Spaces after the last line end draw a warning that names the title, but the pack still
    // succeeds.
    WriteFileBytes(dir / "ibm_a-k" / "0001.txt", "Go north.\r\n   ");
    // An empty L to Z manifest packs as a collection with no solves.
    WriteFileBytes(dir / "ibm_l-z" / "titles.txt", "");

    ToolRun run = RunInProcess(db.Root(), {"pack", "src"});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\"Amber\""), std::string::npos) << run.err;

    // A manifest saved with CR LF line ends reads as one with LF ends.
    WriteFileBytes(dir / "ibm_l-z" / "titles.txt", "Lark\r\nMoth\r\n");
    WriteFileBytes(dir / "ibm_l-z" / "0001.txt", "L.\r\n");
    WriteFileBytes(dir / "ibm_l-z" / "0002.txt", "M.\r\n");
    run = RunInProcess(db.Root(), {"pack", "src"});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err; // Amber's warning
    EXPECT_EQ(RunInProcess(db.Root(), {"list", "2"}).out, "Lark\nMoth\n");
    // The files are kept so the refused pack below can be shown to leave them byte for byte.
    const std::string index = db.Read("ibm_l-z.map");
    const std::string data = db.Read("ibm_l-z.db");

    // A CR within a title is refused, and nothing is written.
    WriteFileBytes(dir / "ibm_l-z" / "titles.txt", "Lark\rMoth\n");
    run = RunInProcess(db.Root(), {"pack", "src"});
    EXPECT_EQ(run.exitCode, kExitFailed);
    // The title in the message shows the CR escaped as \r.
    EXPECT_NE(run.err.find("\"Lark\\rMoth\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    EXPECT_EQ(db.Read("ibm_l-z.map"), index);
    EXPECT_EQ(db.Read("ibm_l-z.db"), data);
}

// Paths with shell metacharacters must reach the program and its file calls unchanged.
TEST(DbToolCommandsTest, PathsAreTakenLiterally)
{
    FixtureDatabase db;
    // If any step passed this through a shell, the touch commands would create pwned or pwned2.
    const std::string odd = "it's $(touch pwned) `touch pwned2`; *";
    SourceDatabase source;
    source.Solves(CollectionId::LtoZ) = {{"Lark", "L.\r\n"}};
    Diagnostics diagnostics;
    ASSERT_TRUE(WriteSourceLayout(source, db.Root() / odd, false, diagnostics));

    // The same odd name serves as both the source folder and the root, so both arguments are
    // tested.
    const ToolRun run = RunExecutable(db.Root(), {"pack", odd, "--root", odd}, db.Root());
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(database::CheckDatabaseFiles(db.Root() / odd));
    EXPECT_FALSE(std::filesystem::exists(db.Root() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(db.Root() / "pwned2"));
}

} // namespace
} // namespace orvane::tools

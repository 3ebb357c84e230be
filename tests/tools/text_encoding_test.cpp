/*
 * Checks how the database tool converts between the database's Windows-1252 bytes and UTF-8 at
 * every edge: list, show and grep output and patterns, pack's source files, and unpack's names of
 * solves. A table of cases runs each command in process against one fixture database, optionally
 * after writing a source folder "src". It compares the status and output, looks for a piece of
 * standard error, and for pack checks what was written by listing the packed collection. A second
 * test sends all 256 byte values through an unpack to UTF-8 and a pack back, and compares the
 * database files byte for byte.
 */
#include "db_command.h"
#include "fixture_database.h"
#include "source_layout.h"
#include "tool_run.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace orvane::tools
{
namespace
{

using database::CollectionId;
using testing::FixtureDatabase;
using testing::IndexLine;

// A source folder under the fixture: files by their path in it, the other collection empty.
void WriteSource(const FixtureDatabase& db, const std::string& folder,
                 const std::map<std::string, std::string>& files)
{
    // Both collections get an empty titles.txt first, so a source naming only ibm_a-k files still
    // has the other collection, empty; a listed titles.txt then overwrites its empty one.
    for (const char* collection : {"ibm_a-k", "ibm_l-z"}) {
        std::filesystem::create_directories(db.Root() / folder / collection);
        WriteFileBytes(db.Root() / folder / collection / "titles.txt", "");
    }
    for (const auto& [path, bytes] : files) {
        WriteFileBytes(db.Root() / folder / path, bytes);
    }
}

TEST(TextEncodingTest, TitlesAndTextsCrossTheEdgesAsUtf8)
{
    FixtureDatabase db;
    // Title and text in Windows-1252, with the unassigned 0x81 and the curly quotes 0x93 and 0x94;
    // show prints them as U+0081 and as three-byte UTF-8 quotes.
    db.AddSolve(CollectionId::AtoK, "Hex Wars: D\xE9j\xE0 Vu", "Caf\xE9 \x80\x81 \x93ok\x94.\r\n");
    // A title whose data file is missing, which unpack names.
    db.Append("ibm_l-z.map", IndexLine("gone.db", 0, 1, "L\xE9gende du Marais"));
    // UTF-8 title for the pack cases; packed, it must list as the Windows-1252 bytes E8, FB and
    // E9.
    const std::string creme = "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                              "e Quest\n";

    struct Case {
        const char* what;
        std::map<std::string, std::string> source; // written to folder "src" before the run
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string errHas;
        std::string packedTitles; // list 1 --bytes of "out" afterwards; empty: nothing packed
    };
    const std::vector<Case> cases{
        {"list prints titles as UTF-8",
         {},
         {"list", "1"},
         0,
         "Hex Wars: D\xC3\xA9j\xC3\xA0 Vu\n",
         "",
         ""},
        {"list --bytes prints the index's bytes",
         {},
         {"list", "1", "--bytes"},
         0,
         "Hex Wars: D\xE9j\xE0 Vu\n",
         "",
         ""},
        {"show takes a UTF-8 title and prints UTF-8 text",
         {},
         {"show", "Hex Wars: D\xC3\xA9j\xC3\xA0 Vu"},
         0,
         "Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81 \xE2\x80\x9Cok\xE2\x80\x9D.\r\n",
         "",
         ""},
        {"show --bytes takes and prints bytes",
         {},
         {"show", "--bytes", "Hex Wars: D\xE9j\xE0 Vu"},
         0,
         "Caf\xE9 \x80\x81 \x93ok\x94.\r\n",
         "",
         ""},
        {"show names a title it does not find as it was typed",
         {},
         {"show", "Hex Wars: D\xC3\xA9j\xC3\xA0 Vu!"},
         1,
         "",
         "no solve is titled \"Hex Wars: D\xC3\xA9j\xC3\xA0 Vu!\"\n",
         ""},
        {"show --bytes names it by its bytes",
         {},
         {"show", "--bytes", "Hex Wars: D\xE9j\xE0 Vu!"},
         1,
         "",
         "no solve is titled \"Hex Wars: D\\xe9j\\xe0 Vu!\"\n",
         ""},
        {"show refuses a title that is not UTF-8",
         {},
         {"show", "Hex Wars: D\xE9j\xE0 Vu"},
         1,
         "",
         "the byte 0xe9, which is not UTF-8",
         ""},
        {"show refuses a character outside the code page",
         {},
         {"show", "Snow \xE2\x98\x83"},
         1,
         "",
         "\"Snow \xE2\x98\x83\" holds U+2603, which has no Windows-1252 byte, so no solve can "
         "have it\n",
         ""},
        {"grep refuses a character outside the code page as show does",
         {},
         {"grep", "snow \xE2\x98\x83"},
         1,
         "",
         "orvane-db: the text \"snow \xE2\x98\x83\" holds U+2603, which has no Windows-1252 "
         "byte, so no solve can have it\n",
         ""},
        {"grep refuses a text that is not UTF-8",
         {},
         {"grep", "D\xE9j\xE0"},
         1,
         "",
         "holds the byte 0xe9, which is not UTF-8 (--bytes takes a text as Windows-1252 bytes)\n",
         ""},
        {"pack reads UTF-8 titles and texts",
         {{"ibm_a-k/titles.txt", creme}, {"ibm_a-k/0001.txt", "Go \xE2\x80\x94 north.\r\n"}},
         {"pack", "src", "--root", "out"},
         0,
         "",
         "",
         "Cr\xE8me Br\xFBl\xE9"
         "e Quest\n"},
        {"pack --bytes reads Windows-1252 files",
         {{"ibm_a-k/titles.txt", "Cr\xE8me\n"}, {"ibm_a-k/0001.txt", "Go \x97 north.\r\n"}},
         {"pack", "src", "--root", "out", "--bytes"},
         0,
         "",
         "",
         "Cr\xE8me\n"},
        {"pack refuses a title outside the code page, naming its line",
         {{"ibm_a-k/titles.txt", "Amber\nSnow \xE2\x98\x83 Quest\n"},
          {"ibm_a-k/0001.txt", "A.\r\n"},
          {"ibm_a-k/0002.txt", "S.\r\n"}},
         {"pack", "src", "--root", "out"},
         1,
         "",
         "ibm_a-k/titles.txt\" line 2: the title \"Snow \xE2\x98\x83 Quest\" holds U+2603",
         ""},
        {"pack refuses a text outside the code page, naming its file and line",
         {{"ibm_a-k/titles.txt", creme},
          {"ibm_a-k/0001.txt", "One.\r\nTwo.\r\n\xF0\x9F\x90\x89\r\n"}},
         {"pack", "src", "--root", "out"},
         1,
         "",
         "ibm_a-k/0001.txt\" line 3: the text holds U+1F409, which has no Windows-1252 byte",
         ""},
        {"pack names a title it refuses in UTF-8, a CR escaped",
         {{"ibm_a-k/titles.txt", "L\xC3\xA9gende\rdu Marais\n"}, {"ibm_a-k/0001.txt", "L.\r\n"}},
         {"pack", "src", "--root", "out"},
         1,
         "",
         "the title \"L\xC3\xA9gende\\rdu Marais\" (ibm_a-k, entry 1) holds a line break",
         ""},
        {"pack --bytes names it by its bytes",
         {{"ibm_a-k/titles.txt", "L\xE9gende\rdu Marais\n"}, {"ibm_a-k/0001.txt", "L.\r\n"}},
         {"pack", "src", "--root", "out", "--bytes"},
         1,
         "",
         "the title \"L\\xe9gende\\rdu Marais\" (ibm_a-k, entry 1) holds a line break",
         ""},
        {"unpack names a title of the database in UTF-8",
         {},
         {"unpack", "back"},
         1,
         "",
         "the solve \"L\xC3\xA9gende du Marais\" (ibm_l-z, entry 1): cannot read its data file",
         ""},
        {"unpack --bytes names it by its bytes",
         {},
         {"unpack", "back", "--bytes"},
         1,
         "",
         "the solve \"L\\xe9gende du Marais\" (ibm_l-z, entry 1): cannot read its data file",
         ""},
        {"pack refuses a Windows-1252 file without --bytes",
         {{"ibm_a-k/titles.txt", "Cr\xE8me\n"}, {"ibm_a-k/0001.txt", "C.\r\n"}},
         {"pack", "src", "--root", "out"},
         1,
         "",
         "line 1: the title \"Cr\\xe8me\" holds the byte 0xe8, which is not UTF-8",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without src and out, so an earlier pack's files cannot satisfy a later
        // case.
        std::filesystem::remove_all(db.Root() / "src");
        std::filesystem::remove_all(db.Root() / "out");
        if (!c.source.empty()) {
            WriteSource(db, "src", c.source);
        }
        const ToolRun run = RunInProcess(db.Root(), c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Pack's standard output is not compared, only its status, its errors and what it wrote.
        if (c.args.front() != "pack") {
            EXPECT_EQ(run.out, c.out);
        }
        if (c.errHas.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
        }
        if (c.args.front() == "pack") {
            // A refusal writes nothing at all.
            EXPECT_EQ(std::filesystem::exists(db.Root() / "out" / "db"), !c.packedTitles.empty());
            // The packed collection is listed with --bytes, so the check sees the index's own
            // bytes rather than their UTF-8 form.
            if (!c.packedTitles.empty()) {
                EXPECT_EQ(RunInProcess(db.Root(), {"list", "1", "--root", "out", "--bytes"}).out,
                          c.packedTitles);
            }
        }
    }
}

// Every byte value, the five the code page leaves unassigned included, goes out to a UTF-8 source
// folder and comes back to the same database files.
TEST(TextEncodingTest, UnpackThenPackGivesBackEveryByte)
{
    FixtureDatabase db;
    std::string everyByte;
    // All 256 byte values, 0 to 255, in order.
    for (int byte = 0; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    std::string title = everyByte;
    // CR and LF are dropped from the title, since a title holding a line break is refused, as one
    // of the cases above shows.
    std::erase_if(title, [](char c) { return c == '\r' || c == '\n'; });
    SourceDatabase source;
    // The text keeps the NUL out and starts and ends with letters, which the loader keeps.
    source.Solves(CollectionId::AtoK) = {{title, "a" + everyByte.substr(1) + "z"}};
    // Title and text made of code-page gaps; unpacked to UTF-8 they must come out as the
    // C2-prefixed forms below, U+0081 and so on.
    source.Solves(CollectionId::LtoZ) = {{"Lark \x81\x8D\x8F\x90\x9D", "\x8D\x8F\r\n\x90!"}};
    Diagnostics diagnostics;
    ASSERT_TRUE(WriteSourceLayout(source, db.Root() / "src", false, diagnostics));

    // Packs the byte source, then unpacks it without --bytes, so the source folder "utf8" holds
    // UTF-8.
    ToolRun run = RunInProcess(db.Root(), {"pack", "src", "--root", "first", "--bytes"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    run = RunInProcess(db.Root(), {"unpack", "utf8", "--root", "first"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    std::string titles;
    ASSERT_TRUE(ReadFileBytes(db.Root() / "utf8/ibm_l-z/titles.txt", titles));
    EXPECT_EQ(titles, "Lark \xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\n");
    // Packing the UTF-8 folder without --bytes must rebuild the very database files the byte pack
    // wrote.
    run = RunInProcess(db.Root(), {"pack", "utf8", "--root", "second"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;

    for (const char* file : {"ibm_a-k.map", "ibm_a-k.db", "ibm_l-z.map", "ibm_l-z.db"}) {
        std::string first;
        std::string second;
        ASSERT_TRUE(ReadFileBytes(db.Root() / "first/db" / file, first)) << file;
        ASSERT_TRUE(ReadFileBytes(db.Root() / "second/db" / file, second)) << file;
        EXPECT_EQ(second, first) << file;
    }
    // --bytes writes the source folder's bytes as they were.
    run = RunInProcess(db.Root(), {"unpack", "raw", "--root", "second", "--bytes"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    std::string text;
    ASSERT_TRUE(ReadFileBytes(db.Root() / "raw/ibm_a-k/0001.txt", text));
    // The byte unpack must give back the AtoK text exactly as it was first written, every byte but
    // NUL.
    EXPECT_EQ(text, source.Solves(CollectionId::AtoK)[0].text);
}

} // namespace
} // namespace orvane::tools

// Databases that arrive damaged, truncated or edited by hand. Whatever db/ holds, every operation
// of the core finishes, gives the outcome its failure rules call for, and leaves every file as it
// was, except the scratch file.
#include "database/collection_loader.h"
#include "database/collections.h"
#include "database/index_record.h"
#include "database/solve_loader.h"
#include "fixture_database.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace orvane::database
{
namespace
{

using testing::FixtureDatabase;
using testing::IndexLine;
using testing::RecordingViewer;
using testing::ScrambledBlocks;

const std::string kPrevious = "text of the solve on view before";
const std::string kText = "Go north.\r\nTake the lamp.\r\n";

// ---- What the fixture holds ----------------------------------------------------------------

std::uint64_t Checksum(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    std::vector<char> chunk(1 << 16);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            hash = (hash ^ static_cast<unsigned char>(chunk[static_cast<std::size_t>(i)])) *
                   1099511628211ull;
        }
    }
    return hash;
}

// Every entry under the fixture root: kind, and for a file its size and checksum.
std::map<std::string, std::string> Listing(const std::filesystem::path& root)
{
    std::map<std::string, std::string> listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
        if (entry.is_symlink()) {
            listing[name] = "link";
        } else if (entry.is_directory()) {
            listing[name] = "dir";
        } else if (!entry.is_regular_file()) {
            listing[name] = "other"; // a named pipe: reading it would wait for a writer
        } else {
            listing[name] = "file " + std::to_string(entry.file_size()) + " " +
                            std::to_string(Checksum(entry.path()));
        }
    }
    return listing;
}

// The scratch file may be created or rewritten; anything else by that name (a directory) may not.
void DropScratchFile(std::map<std::string, std::string>& listing)
{
    const auto it = listing.find(std::string(kScratchPath));
    if (it != listing.end() && it->second.starts_with("file")) {
        listing.erase(it);
    }
}

// ---- Index lines -----------------------------------------------------------------------------

// A line from its fields, each padded with blanks to its columns (the title is not), without CR LF.
std::string RawLine(std::string name, std::string offset, std::string blocks,
                    const std::string& title)
{
    name.resize(11, ' ');
    offset.resize(7, ' ');
    blocks.resize(2, ' ');
    return name + "    " + offset + "       " + blocks + "   " + title;
}

std::string Bare(std::string line)
{
    line.resize(line.size() - 2); // without its CR LF
    return line;
}

// The lines of an index as the index files define them: CR LF, LF or CR ends a line, and a last
// line without a line end is a line. A title is cut at the longest title read.
std::vector<std::string> TitlesOf(std::string_view index)
{
    std::vector<std::string> titles;
    std::size_t start = 0;
    while (start < index.size()) {
        std::size_t end = index.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = index.size();
        }
        // A line is read up to its longest title.
        const std::string_view line = index.substr(start, end - start);
        titles.emplace_back(TitleField(line.substr(0, index_columns::kMaxLineLength)));
        start = end + 1;
        if (end + 1 < index.size() && index[end] == '\r' && index[end + 1] == '\n') {
            ++start;
        }
    }
    return titles;
}

std::string Garbage(std::size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// ---- The cases -------------------------------------------------------------------------------

struct HostileCase {
    std::string name;
    std::function<void(FixtureDatabase&)> setup;
    bool checkPasses = true;          // CheckDatabaseFiles
    std::string title = "T";          // asked of the A to K collection
    bool found = true;                // LoadSolve's answer
    std::string viewer;               // the viewer's text afterwards
    std::vector<std::string> titles1; // the catalogues LoadCollections fills
    std::vector<std::string> titles2;
    // When set, the A to K index the case writes: titles1 and found are taken from its lines,
    // and the viewer stays as it was when the title is not among them.
    std::function<std::string()> index = nullptr;
};

void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

void MakeFifo(const std::filesystem::path& path)
{
    if (::mkfifo(path.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make a named pipe at " + path.string());
    }
}

std::string NoteAlone()
{
    return LoadErrorNote(0, 0);
}

void PutSolve(FixtureDatabase& db)
{
    db.Write("ibm_a-k.db", ScrambledBlocks(kText));
}

// A case whose A to K index is one line naming `dataFile`, with the solve at offset 0.
HostileCase NamedFile(std::string name, const std::string& dataFile,
                      const std::function<void(FixtureDatabase&)>& extra, std::string viewer)
{
    return {std::move(name),
            [dataFile, extra](FixtureDatabase& db) {
                PutSolve(db);
                db.Write("ibm_a-k.map", IndexLine(dataFile, 0, 1, "T"));
                if (extra) {
                    extra(db);
                }
            },
            true,
            "T",
            true,
            std::move(viewer),
            {"T"},
            {}};
}

// A case whose A to K index is what `makeIndex` gives, over the usual solve; its catalogue and
// whether the title is found follow from the index's lines. The index is made only when the case
// runs, so that listing the cases stays cheap.
HostileCase Index(std::string name, const std::function<std::string()>& makeIndex,
                  std::string viewer, std::string title = "T")
{
    HostileCase c{std::move(name),
                  [makeIndex](FixtureDatabase& db) {
                      PutSolve(db);
                      db.Write("ibm_a-k.map", makeIndex());
                  },
                  true,
                  std::move(title),
                  true,
                  std::move(viewer),
                  {},
                  {}};
    c.index = makeIndex;
    return c;
}

HostileCase Index(std::string name, const std::string& index, std::string viewer,
                  std::string title = "T")
{
    return Index(
        std::move(name), [index] { return index; }, std::move(viewer), std::move(title));
}

std::vector<HostileCase> HostileCases()
{
    const std::string secret = ScrambledBlocks("read from outside the database folder");
    const std::string line = Bare(IndexLine("ibm_a-k.db", 0, 1, "T"));
    const std::string first = Bare(IndexLine("ibm_a-k.db", 0, 1, "First"));
    const std::string fullBlock(1024, 'x');

    std::vector<HostileCase> cases = {
        // A data file name that names no file, or is not a plain name of db/ (never opened, even
        // where a file by that name exists): nothing is read, and the note stands alone.
        NamedFile("MissingDataFile", "gone.db", nullptr, NoteAlone()),
        NamedFile(
            "ParentFolderName", "../out.db",
            [secret](FixtureDatabase& db) {
                std::ofstream(db.Root() / "out.db", std::ios::binary) << secret;
            },
            NoteAlone()),
        NamedFile(
            "DotsInsideName", "a..b.db",
            [secret](FixtureDatabase& db) { db.Write("a..b.db", secret); }, NoteAlone()),
        NamedFile(
            "SlashInName", "sub/x.db",
            [secret](FixtureDatabase& db) {
                std::filesystem::create_directory(db.Db("sub"));
                db.Write("sub/x.db", secret);
            },
            NoteAlone()),
        NamedFile(
            "BackslashInName", "sub\\x.db",
            [secret](FixtureDatabase& db) { db.Write("sub\\x.db", secret); }, NoteAlone()),
        NamedFile("AbsoluteName", "/etc/passwd", nullptr, NoteAlone()),
        NamedFile(
            "NulInName", std::string("ibm\0a-k.db", 10),
            [secret](FixtureDatabase& db) { db.Write("ibm", secret); }, NoteAlone()),
        NamedFile(
            "NameIsADirectory", "sub",
            [](FixtureDatabase& db) { std::filesystem::create_directory(db.Db("sub")); },
            NoteAlone()),
        // The scratch file named as the data file: it is emptied for staging before a byte of it
        // is read, so the solve reads as fill.
        NamedFile(
            "NameIsTheScratchFile", "VELM.~M_",
            [](FixtureDatabase& db) { db.Write("velm.~m_", ScrambledBlocks(kText)); }, NoteAlone()),

        // A missing file reads as fill: one block of blanks, then a last block trimmed to nothing.
        {"MissingDataFileTwoBlocks",
         [](FixtureDatabase& db) { db.Write("ibm_a-k.map", IndexLine("gone.db", 0, 2, "T")); },
         true,
         "T",
         true,
         std::string(24, ' ') + "\r\n" + LoadErrorNote(24, 1024),
         {"T"},
         {}},
        {"OffsetPastEnd",
         [](FixtureDatabase& db) {
             PutSolve(db);
             db.Write("ibm_a-k.map", IndexLine("ibm_a-k.db", 9999999, 1, "T"));
         },
         true,
         "T",
         true,
         NoteAlone(),
         {"T"},
         {}},
        {"BlocksPastEnd",
         [fullBlock](FixtureDatabase& db) {
             db.Write("ibm_a-k.db", ScrambledBlocks(fullBlock));
             db.Write("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 2, "T"));
         },
         true,
         "T",
         true,
         std::string(24, 'x') + "\r\n" + LoadErrorNote(24, 1024),
         {"T"},
         {}},
        {"BlockCountZero",
         [](FixtureDatabase& db) {
             PutSolve(db);
             db.Write("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 0, "T"));
         },
         true,
         "T",
         true,
         kPrevious,
         {"T"},
         {}},
        {"BlockCountZeroOfMissingFile",
         [](FixtureDatabase& db) { db.Write("ibm_a-k.map", IndexLine("gone.db", 0, 0, "T")); },
         true,
         "T",
         true,
         NoteAlone(),
         {"T"},
         {}},
        {"BlockCountNinetyNine",
         [](FixtureDatabase& db) {
             db.Write("ibm_a-k.db", ScrambledBlocks(std::string(99 * 1024 - 1, 'y') + "."));
             db.Write("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 99, "T"));
         },
         true,
         "T",
         true,
         std::string(99 * 1024 - 1, 'y') + ".",
         {"T"},
         {}},
    };

    // Ninety-nine blocks over a file of one: 97 blocks of fill follow the text, the last is
    // trimmed away, and the first shortening step is taken.
    std::string staged = kText;
    staged.resize(std::size_t{98} * 1024, ' ');
    const auto shown = static_cast<std::int64_t>(staged.size()) - 1000;
    cases.push_back({"BlockCountNinetyNineOverOneBlock",
                     [](FixtureDatabase& db) {
                         PutSolve(db);
                         db.Write("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 99, "T"));
                     },
                     true,
                     "T",
                     true,
                     staged.substr(0, static_cast<std::size_t>(shown)) + "\r\n" +
                         LoadErrorNote(shown, static_cast<std::int64_t>(staged.size())),
                     {"T"},
                     {}});

    // Numeric fields read their leading digits, blanks ignored, and no digits read as 0.
    cases.push_back(Index("NonDigitOffset", RawLine("ibm_a-k.db", "abcdefg", " 1", "T"), kText));
    cases.push_back(
        Index("OffsetDigitsThenJunk", RawLine("ibm_a-k.db", "0x10000", " 1", "T"), kText));
    cases.push_back(Index("BlankOffset", RawLine("ibm_a-k.db", "", " 1", "T"), kText));
    // A block count of 0 leaves the viewer alone.
    cases.push_back(Index("BlankBlockCount", RawLine("ibm_a-k.db", "0", "", "T"), kPrevious));
    cases.push_back(Index("NonDigitBlockCount", RawLine("ibm_a-k.db", "0", "x1", "T"), kPrevious));
    cases.push_back(Index("NegativeBlockCount", RawLine("ibm_a-k.db", "0", "-1", "T"), kPrevious));
    cases.push_back(Index("BlockCountDigitThenJunk", RawLine("ibm_a-k.db", "0", "1x", "T"), kText));

    // Line ends of every kind, and none at the end of the file.
    cases.push_back(Index("LoneCarriageReturns", first + "\r" + line + "\r", kText));
    cases.push_back(Index("LoneLineFeeds", first + "\n" + line + "\n", kText));
    cases.push_back(Index("NoFinalLineEnd", first + "\r\n" + line, kText));
    cases.push_back(Index("CarriageReturnBeforeCrLf", first + "\r\r\n" + line + "\r\n", kText));
    // Empty lines: their empty title is found, and their empty data file name is not opened.
    cases.push_back(Index("LineEndsOnly", "\r\n\n\r\r\r\n", NoteAlone(), ""));
    cases.push_back(Index(
        "TenMegabyteLine",
        [first, line] { return first + std::string(10 << 20, 'w') + "\r\n" + line + "\r\n"; },
        kText));
    cases.push_back(Index(
        "TenMegabyteLineWithoutEnd", [] { return std::string(10 << 20, 'w'); }, kPrevious));
    cases.push_back(Index(
        "BinaryGarbageIndex", [] { return Garbage(std::size_t{64} * 1024, 7); }, kPrevious));
    cases.push_back(Index("NulBytesInIndex", std::string(4000, '\0') + "\r\n" + line, kText));

    // A line of every short length, its title asked as the line gives it. Below 10 characters the
    // data file name is cut short and names no file, so the load fails; the block count is
    // complete from 31 characters on, and a shorter line loads nothing.
    for (std::size_t length = 0; length <= line.size(); ++length) {
        const std::string cut = line.substr(0, length);
        const std::string expected = length < 10 ? NoteAlone() : length < 31 ? kPrevious : kText;
        cases.push_back(Index("LineOfLength" + std::to_string(length), cut + "\r\n", expected,
                              std::string(TitleField(cut))));
    }

    cases.push_back({"EmptyIndexes",
                     [](FixtureDatabase& db) { PutSolve(db); },
                     true,
                     "T",
                     false,
                     kPrevious,
                     {},
                     {}});
    cases.push_back({"GarbageInEveryFile",
                     [](FixtureDatabase& db) {
                         db.Write("ibm_a-k.map", Garbage(20000, 1));
                         db.Write("ibm_a-k.db", Garbage(20000, 2));
                         db.Write("ibm_l-z.map", Garbage(20000, 3));
                         db.Write("ibm_l-z.db", Garbage(20000, 4));
                     },
                     true, "T", false, kPrevious, TitlesOf(Garbage(20000, 1)),
                     TitlesOf(Garbage(20000, 3))});

    // Directories where files are expected: the start-up check fails, an index reads as empty,
    // and a data file cannot be read.
    cases.push_back({"IndexIsADirectory",
                     [](FixtureDatabase& db) {
                         db.Remove("ibm_a-k.map");
                         std::filesystem::create_directory(db.Db("ibm_a-k.map"));
                         db.Write("ibm_l-z.map", IndexLine("ibm_l-z.db", 0, 1, "Lima"));
                     },
                     false,
                     "T",
                     false,
                     kPrevious,
                     {},
                     {"Lima"}});
    cases.push_back({"DataFileIsADirectory",
                     [](FixtureDatabase& db) {
                         db.Remove("ibm_a-k.db");
                         std::filesystem::create_directory(db.Db("ibm_a-k.db"));
                         db.Write("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 1, "T"));
                     },
                     false,
                     "T",
                     true,
                     NoteAlone(),
                     {"T"},
                     {}});
    cases.push_back({"DatabaseFolderIsAFile",
                     [](FixtureDatabase& db) {
                         std::filesystem::remove_all(db.Root() / "db");
                         std::ofstream(db.Root() / "db") << IndexLine("ibm_a-k.db", 0, 1, "T");
                     },
                     false,
                     "T",
                     false,
                     kPrevious,
                     {},
                     {}});
    // Named pipes where files are expected: nothing waits on them. An index reads as empty, a
    // data file cannot be read, and the scratch file's place is not taken: the solve read is
    // shown as it is.
    cases.push_back({"IndexIsANamedPipe",
                     [](FixtureDatabase& db) {
                         db.Remove("ibm_a-k.map");
                         MakeFifo(db.Db("ibm_a-k.map"));
                     },
                     false,
                     "T",
                     false,
                     kPrevious,
                     {},
                     {}});
    cases.push_back({"DataFileIsANamedPipe",
                     [](FixtureDatabase& db) {
                         db.Remove("ibm_a-k.db");
                         MakeFifo(db.Db("ibm_a-k.db"));
                         db.Write("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 1, "T"));
                     },
                     false,
                     "T",
                     true,
                     NoteAlone(),
                     {"T"},
                     {}});
    cases.push_back({"ScratchPathIsANamedPipe",
                     [](FixtureDatabase& db) {
                         db.Write("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 1, "T"));
                         PutSolve(db);
                         MakeFifo(db.Db("velm.~m_"));
                     },
                     true,
                     "T",
                     true,
                     kText,
                     {"T"},
                     {}});
    // A link in the scratch file's place leads out of the database folder: nothing is written
    // through it, and it stays; the solve read is shown as it is. (Links to the database files
    // are read through: DatabaseNamesTest.)
    cases.push_back({"ScratchFileIsALinkOutside",
                     [](FixtureDatabase& db) {
                         db.Write("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 1, "T"));
                         PutSolve(db);
                         std::ofstream(db.Root() / "precious.txt") << "must stay as it is";
                         std::filesystem::create_symlink("../precious.txt", db.Db("velm.~m_"));
                     },
                     true,
                     "T",
                     true,
                     kText,
                     {"T"},
                     {}});
    // The scratch file cannot be written: the solve read is shown as it is, and what the
    // directory holds stays.
    cases.push_back({"ScratchPathIsADirectory",
                     [](FixtureDatabase& db) {
                         db.Write("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 1, "T"));
                         PutSolve(db);
                         std::filesystem::create_directory(db.Db("velm.~m_"));
                         db.Write("velm.~m_/kept", "kept");
                     },
                     true,
                     "T",
                     true,
                     kText,
                     {"T"},
                     {}});
    return cases;
}

// ---- The test --------------------------------------------------------------------------------

class Catalogue final : public CatalogueSink
{
public:
    void AddTitle(CollectionId collection, std::string_view title) override
    {
        titles[static_cast<int>(collection) - 1].emplace_back(title);
    }
    void SetProgress(CollectionId, float value) override
    {
        progressInRange = progressInRange && value >= 0.0f && value <= 100.0f;
    }

    std::vector<std::string> titles[2];
    bool progressInRange = true;
};

// Compares catalogues without printing ten megabytes when they differ.
::testing::AssertionResult SameTitles(const std::vector<std::string>& actual,
                                      const std::vector<std::string>& expected)
{
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " titles, expected " << expected.size();
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << "title " << i << " is '" << actual[i].substr(0, 80) << "' ("
                   << actual[i].size() << " characters), expected '" << expected[i].substr(0, 80)
                   << "' (" << expected[i].size() << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

class HostileDatabaseTest : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileDatabaseTest, GivesItsOutcomeAndChangesNothingButTheScratchFile)
{
    const HostileCase& c = GetParam();
    FixtureDatabase db;
    c.setup(db);
    bool found = c.found;
    std::string shown = c.viewer;
    std::vector<std::string> titles1 = c.titles1;
    if (c.index) {
        titles1 = TitlesOf(c.index());
        found = std::find(titles1.begin(), titles1.end(), c.title) != titles1.end();
        shown = found ? c.viewer : kPrevious;
    }
    auto before = Listing(db.Root());

    EXPECT_EQ(CheckDatabaseFiles(db.Root()), c.checkPasses);

    RecordingViewer viewer;
    viewer.text = kPrevious;
    EXPECT_EQ(LoadSolve(c.title, CollectionId::AtoK, viewer, db.Root()), found);
    EXPECT_EQ(viewer.showCount, 1);
    EXPECT_TRUE(viewer.text == shown)
        << "viewer shows '" << viewer.text.substr(0, 200) << "' (" << viewer.text.size()
        << " characters), expected '" << shown.substr(0, 200) << "' (" << shown.size() << ")";
    for (double value : viewer.progress) {
        EXPECT_TRUE(value >= 0.0 && value <= 100.0) << value;
    }

    Catalogue catalogue;
    LoadCollections(catalogue, db.Root());
    EXPECT_TRUE(SameTitles(catalogue.titles[0], titles1)) << "A to K";
    EXPECT_TRUE(SameTitles(catalogue.titles[1], c.titles2)) << "L to Z";
    EXPECT_TRUE(catalogue.progressInRange);

    auto after = Listing(db.Root());
    DropScratchFile(before);
    DropScratchFile(after);
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Databases, HostileDatabaseTest, ::testing::ValuesIn(HostileCases()),
                         [](const auto& test) { return test.param.name; });

} // namespace
} // namespace orvane::database

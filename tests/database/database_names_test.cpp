// Databases kept as users keep them: files reached through symbolic links (another disk, a
// mounted disc image, a shared folder), and names in the letter case of the media they were copied
// from ("DB/IBM_A-K.MAP"). The start-up check and the solve loader read the same files.
#include "database/collections.h"
#include "database/solve_loader.h"
#include "fixture_database.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace orvane::database
{
namespace
{

using testing::FixtureDatabase;
using testing::IndexLine;
using testing::RecordingViewer;
using testing::ScrambledBlocks;

namespace fs = std::filesystem;

const std::string kText = "Go north.\r\nTake the lamp.\r\n";

struct NameCase {
    std::string name;
    // Makes the database: a fixture whose A to K index names "T", whose solve is kText.
    std::function<void(FixtureDatabase&)> setup;
    bool checkPasses;
    bool found;         // LoadSolve("T") finds the title
    std::string viewer; // the viewer's text afterwards
};

void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

// Moves a database file to `target` (under the fixture root) and puts a link to `link` in its
// place.
void LinkInstead(FixtureDatabase& db, const std::string& file, const std::string& target,
                 const fs::path& link)
{
    fs::create_directories((db.Root() / target).parent_path());
    fs::rename(db.Db(file), db.Root() / target);
    fs::create_symlink(link, db.Db(file));
}

void Database(FixtureDatabase& db)
{
    db.AddSolve(CollectionId::AtoK, "T", kText);
}

const std::string kUnread = "text on view before";
const std::string kNoteAlone = LoadErrorNote(0, 0);

std::vector<NameCase> LinkCases()
{
    std::vector<NameCase> cases;
    for (const std::string file : {"ibm_a-k.map", "ibm_a-k.db"}) {
        const bool index = file.ends_with(".map");
        const std::string prefix = index ? "Index" : "DataFile";
        // A link that leads nowhere fails as a missing file: the index is not there, or the
        // solve's blocks are not.
        const bool foundWhenBroken = !index;
        const std::string brokenText = index ? kUnread : kNoteAlone;
        cases.push_back({prefix + "LinkedInTheSameFolder",
                         [file](FixtureDatabase& db) {
                             Database(db);
                             LinkInstead(db, file, "db/real", "real");
                         },
                         true, true, kText});
        cases.push_back({prefix + "LinkedIntoAnotherFolder",
                         [file](FixtureDatabase& db) {
                             Database(db);
                             LinkInstead(db, file, "disc/" + file, "../disc/" + file);
                         },
                         true, true, kText});
        cases.push_back({prefix + "LinkedByAnAbsolutePath",
                         [file](FixtureDatabase& db) {
                             Database(db);
                             LinkInstead(db, file, "disc/" + file, db.Root() / "disc" / file);
                         },
                         true, true, kText});
        cases.push_back({prefix + "LinkedThroughTwoLinks",
                         [file](FixtureDatabase& db) {
                             Database(db);
                             LinkInstead(db, file, "disc/" + file, "hop");
                             fs::create_symlink("../disc/" + file, db.Db("hop"));
                         },
                         true, true, kText});
        cases.push_back({prefix + "LinkDangling",
                         [file](FixtureDatabase& db) {
                             Database(db);
                             db.Remove(file);
                             fs::create_symlink("../gone/" + file, db.Db(file));
                         },
                         false, foundWhenBroken, brokenText});
        cases.push_back({prefix + "LinkLoop",
                         [file](FixtureDatabase& db) {
                             Database(db);
                             db.Remove(file);
                             fs::create_symlink("loop", db.Db(file));
                             fs::create_symlink(file, db.Db("loop"));
                         },
                         false, foundWhenBroken, brokenText});
        // Only a regular file is read once open: a link to a named pipe is refused at once,
        // without waiting for a writer, and a link to a folder is refused.
        cases.push_back({prefix + "LinkedToANamedPipe",
                         [file](FixtureDatabase& db) {
                             Database(db);
                             db.Remove(file);
                             ASSERT_EQ(::mkfifo((db.Root() / "pipe").c_str(), 0600), 0);
                             fs::create_symlink("../pipe", db.Db(file));
                         },
                         false, foundWhenBroken, brokenText});
        cases.push_back({prefix + "LinkedToAFolder",
                         [file](FixtureDatabase& db) {
                             Database(db);
                             db.Remove(file);
                             fs::create_directory(db.Root() / "folder");
                             fs::create_symlink("../folder", db.Db(file));
                         },
                         false, foundWhenBroken, brokenText});
    }
    cases.push_back({"DatabaseFolderIsALink",
                     [](FixtureDatabase& db) {
                         Database(db);
                         fs::rename(db.Root() / "db", db.Root() / "disc");
                         fs::create_symlink("disc", db.Root() / "db");
                     },
                     true, true, kText});
    return cases;
}

// Renames a database file or folder (under the fixture root) to `to`.
void Rename(FixtureDatabase& db, const std::string& from, const std::string& to)
{
    fs::rename(db.Root() / from, db.Root() / to);
}

std::vector<NameCase> LetterCaseCases()
{
    return {
        {"CopiedFromADiscInCapitals",
         [](FixtureDatabase& db) {
             Database(db);
             for (const char* file : {"ibm_a-k.map", "ibm_a-k.db", "ibm_l-z.map", "ibm_l-z.db"}) {
                 std::string upper(file);
                 for (char& c : upper) {
                     c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                 }
                 Rename(db, std::string("db/") + file, "db/" + upper);
             }
             Rename(db, "db", "DB");
         },
         true, true, kText},
        {"MixedCase",
         [](FixtureDatabase& db) {
             Database(db);
             Rename(db, "db/ibm_a-k.map", "db/Ibm_A-K.Map");
             Rename(db, "db/ibm_l-z.db", "db/IBM_l-z.Db");
             Rename(db, "db", "Db");
         },
         true, true, kText},
        {"IndexNamingTheDataFileInCapitals",
         [](FixtureDatabase& db) {
             db.AddSolveIn("IBM_A-K.DB", CollectionId::AtoK, "T", kText);
             Rename(db, "db/IBM_A-K.DB", "db/ibm_a-k.db.new");
             db.Remove("ibm_a-k.db");
             Rename(db, "db/ibm_a-k.db.new", "db/ibm_a-k.db");
         },
         true, true, kText},
        // Two names that differ only in letter case: the exact name wins, for the files and for
        // the folder alike.
        {"ExactIndexNameWins",
         [](FixtureDatabase& db) {
             Database(db);
             db.Write("IBM_A-K.MAP", IndexLine("ibm_a-k.db", 0, 1, "Other"));
         },
         true, true, kText},
        {"ExactFolderNameWins",
         [](FixtureDatabase& db) {
             fs::create_directory(db.Root() / "DB");
             Database(db);
         },
         true, true, kText},
        {"OnlyAnotherNameLeftOfTheFolder",
         [](FixtureDatabase& db) {
             Database(db);
             Rename(db, "db", "DBX");
         },
         false, false, kUnread},
    };
}

class DatabaseNamesTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(DatabaseNamesTest, CheckAndLoadReadTheSameFiles)
{
    const NameCase& c = GetParam();
    FixtureDatabase db;
    c.setup(db);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    std::string failure;
    EXPECT_EQ(CheckDatabaseFiles(db.Root(), &failure), c.checkPasses) << failure;

    RecordingViewer viewer;
    viewer.text = kUnread;
    EXPECT_EQ(LoadSolve("T", CollectionId::AtoK, viewer, db.Root()), c.found);
    EXPECT_EQ(viewer.text, c.viewer);
}

INSTANTIATE_TEST_SUITE_P(Links, DatabaseNamesTest, ::testing::ValuesIn(LinkCases()),
                         [](const auto& test) { return test.param.name; });
INSTANTIATE_TEST_SUITE_P(LetterCase, DatabaseNamesTest, ::testing::ValuesIn(LetterCaseCases()),
                         [](const auto& test) { return test.param.name; });

} // namespace
} // namespace orvane::database

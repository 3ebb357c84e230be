/*
 * Tests that CheckDatabaseFiles passes on a fixture root holding the four database files, and
 * fails when one is missing or is a folder, or when the root has no db/ folder; given a string, it
 * writes the file and the system's reason.
 */
#include "database/collections.h"
#include "fixture_database.h"

#include <gtest/gtest.h>

namespace orvane::database
{
namespace
{

TEST(CheckDatabaseFilesTest, PassesWithFourEmptyFiles)
{
    testing::FixtureDatabase db;
    EXPECT_TRUE(CheckDatabaseFiles(db.Root()));
}

TEST(CheckDatabaseFilesTest, FailsWhenAnyFileIsMissing)
{
    // Each pass builds a fresh fixture and removes only one file, so each failure comes from that
    // file alone.
    for (const char* missing : {"ibm_a-k.map", "ibm_a-k.db", "ibm_l-z.map", "ibm_l-z.db"}) {
        testing::FixtureDatabase db;
        db.Remove(missing);
        EXPECT_FALSE(CheckDatabaseFiles(db.Root())) << missing;
        // The file and the system's reason, for a log.
        std::string failure;
        EXPECT_FALSE(CheckDatabaseFiles(db.Root(), &failure)) << missing;
        EXPECT_EQ(failure, "db/" + std::string(missing) + ": No such file or directory");
    }
}

TEST(CheckDatabaseFilesTest, FailsWhereAFileIsADirectory)
{
    testing::FixtureDatabase db;
    db.Remove("ibm_l-z.db");
    // The name exists again, so the check must fail on its kind, not on its absence.
    std::filesystem::create_directory(db.Db("ibm_l-z.db"));
    EXPECT_FALSE(CheckDatabaseFiles(db.Root()));
    std::string failure;
    EXPECT_FALSE(CheckDatabaseFiles(db.Root(), &failure));
    EXPECT_EQ(failure, "db/ibm_l-z.db: not a regular file");
}

TEST(CheckDatabaseFilesTest, FailsWithoutDatabaseFolder)
{
    testing::FixtureDatabase db;
    // The root passed has no db/ folder under it.
    EXPECT_FALSE(CheckDatabaseFiles(db.Root() / "elsewhere"));
}

} // namespace
} // namespace orvane::database

// Files are opened and closed within one operation: after every database operation, whether it
// succeeded or failed, the process holds exactly the descriptors it held before.
#include "database/collection_loader.h"
#include "database/collections.h"
#include "database/solve_loader.h"
#include "fixture_database.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::database
{
namespace
{

using testing::FixtureDatabase;
using testing::IndexLine;
using testing::RecordingViewer;

// The targets of the process's open descriptors (the listing's own descriptor included, the same
// every time).
std::vector<std::string> OpenDescriptors()
{
    std::vector<std::string> targets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        targets.push_back(std::filesystem::read_symlink(entry.path(), error).string());
    }
    std::sort(targets.begin(), targets.end());
    return targets;
}

class IgnoringCatalogue final : public CatalogueSink
{
public:
    void AddTitle(CollectionId, std::string_view) override { ++titles; }
    void SetProgress(CollectionId, float) override {}
    int titles = 0;
};

struct Operation {
    std::string name;
    std::function<void(FixtureDatabase&)> setup;
    // Runs the operation; its result is checked so that each row is known to take the path it
    // names.
    std::function<bool(const std::filesystem::path& root)> run;
};

bool Load(const std::filesystem::path& root, std::string_view title, bool& noted)
{
    RecordingViewer viewer;
    const bool found = LoadSolve(title, CollectionId::AtoK, viewer, root);
    noted = viewer.text.find(kLoadErrorLead) != std::string::npos;
    return found;
}

void Solve(FixtureDatabase& db)
{
    db.AddSolve(CollectionId::AtoK, "Found", std::string(3000, 's') + ".");
    db.Append("ibm_a-k.map", IndexLine("gone.db", 0, 1, "Missing data"));
    db.Append("ibm_a-k.map", IndexLine("ibm_a-k.db", 9999999, 2, "Past the end"));
    db.Write("ibm_l-z.map", IndexLine("ibm_l-z.db", 0, 1, "Lima"));
}

void PrintTo(const Operation& operation, std::ostream* out)
{
    *out << operation.name;
}

std::vector<Operation> Operations()
{
    auto loads = [](const std::string& title, bool found, bool noted) {
        return [title, found, noted](const std::filesystem::path& root) {
            bool gotNote = false;
            return Load(root, title, gotNote) == found && gotNote == noted;
        };
    };
    auto collects = [](int titles) {
        return [titles](const std::filesystem::path& root) {
            IgnoringCatalogue catalogue;
            LoadCollections(catalogue, root);
            return catalogue.titles == titles;
        };
    };
    auto checks = [](bool passes) {
        return [passes](const std::filesystem::path& root) {
            return CheckDatabaseFiles(root) == passes;
        };
    };
    auto without = [](const char* name) {
        return [name](FixtureDatabase& db) {
            Solve(db);
            db.Remove(name);
        };
    };
    auto directoryAt = [](const char* name) {
        return [name](FixtureDatabase& db) {
            Solve(db);
            db.Remove(name);
            std::filesystem::create_directory(db.Db(name));
        };
    };

    return {
        {"CheckPasses", Solve, checks(true)},
        // The first two files are open when the third fails.
        {"CheckFailsAtThirdFile", without("ibm_l-z.map"), checks(false)},
        {"CheckFailsAtLastFile", directoryAt("ibm_l-z.db"), checks(false)},
        {"LoadFound", Solve, loads("Found", true, false)},
        {"LoadNotFound", Solve, loads("Nobody", false, false)},
        {"LoadMissingDataFile", Solve, loads("Missing data", true, true)},
        {"LoadPastTheEnd", Solve, loads("Past the end", true, true)},
        {"LoadWithoutIndex", without("ibm_a-k.map"), loads("Found", false, false)},
        {"LoadIntoUnwritableScratch", directoryAt("velm.~m_"), loads("Found", true, false)},
        {"LoadRefusedByViewer",
         [](FixtureDatabase& db) {
             db.AddSolve(CollectionId::AtoK, "Found", std::string(99 * 1024 - 1, 'h') + ".");
         },
         [](const std::filesystem::path& root) {
             RecordingViewer viewer(200); // takes the note alone, nothing of the solve
             return LoadSolve("Found", CollectionId::AtoK, viewer, root) &&
                    viewer.text == LoadErrorNote(0, std::int64_t{99} * 1024);
         }},
        {"CollectBoth", Solve, collects(4)},
        {"CollectWithoutIndex", without("ibm_a-k.map"), collects(1)},
        // An index that cannot be opened ends the load after the first line of the other.
        {"CollectFromDirectory", directoryAt("ibm_l-z.map"), collects(1)},
    };
}

class OpenFilesTest : public ::testing::TestWithParam<Operation>
{
};

TEST_P(OpenFilesTest, LeavesNoFileOpen)
{
    const Operation& operation = GetParam();
    FixtureDatabase db;
    operation.setup(db);

    const std::vector<std::string> before = OpenDescriptors();
    EXPECT_TRUE(operation.run(db.Root()));
    EXPECT_EQ(OpenDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(Operations, OpenFilesTest, ::testing::ValuesIn(Operations()),
                         [](const auto& test) { return test.param.name; });

} // namespace
} // namespace orvane::database

#include "database/collection_loader.h"
#include "database/index_record.h"
#include "database/solve_loader.h"
#include "fixture_database.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orvane::database
{
namespace
{

using testing::FixtureDatabase;
using testing::IndexLine;

// Records every call in order, as "1+title" for a title and "1=value" for a progress value.
class RecordingCatalogue final : public CatalogueSink
{
public:
    // Kept apart from the events: how many titles had arrived when the size was told.
    void ExpectIndexBytes(CollectionId collection, std::uint64_t indexBytes) override
    {
        const int slot = static_cast<int>(collection) - 1;
        expected[slot].push_back({indexBytes, titles[slot].size()});
    }
    void AddTitle(CollectionId collection, std::string_view title) override
    {
        events.push_back(std::to_string(static_cast<int>(collection)) + "+" + std::string(title));
        titles[static_cast<int>(collection) - 1].emplace_back(title);
    }
    void SetProgress(CollectionId collection, float value) override
    {
        events.push_back(std::to_string(static_cast<int>(collection)) + "=" +
                         std::to_string(value));
        last[static_cast<int>(collection) - 1] = value;
    }
    void ReadFailed(CollectionId collection, std::string_view why) override
    {
        failures.push_back(std::to_string(static_cast<int>(collection)) + ": " + std::string(why));
    }

    struct Expected {
        std::uint64_t bytes;
        std::size_t titlesBefore;
        bool operator==(const Expected&) const = default;
    };
    std::vector<Expected> expected[2];
    std::vector<std::string> events;
    std::vector<std::string> titles[2];
    std::vector<std::string> failures;
    float last[2] = {-1, -1};
};

std::string Lines(int count, const std::string& prefix)
{
    std::string index;
    for (int i = 0; i < count; ++i) {
        index += IndexLine("x.db", 0, 1, prefix + std::to_string(i));
    }
    return index;
}

std::string Progress(int collection, float value)
{
    return std::to_string(collection) + "=" + std::to_string(value);
}

TEST(LoadCollectionsTest, InterleavesBothFilesWithOneCounter)
{
    FixtureDatabase db;
    db.Write("ibm_a-k.map", Lines(2, "A"));
    db.Write("ibm_l-z.map", Lines(3, "L"));
    RecordingCatalogue catalogue;

    LoadCollections(catalogue, db.Root());

    const std::vector<std::string> expected{
        "1+A0",
        Progress(1, 0.0f),
        "2+L0",
        Progress(2, 0.0f),
        "1+A1",
        Progress(1, static_cast<float>(1.0 / 319 * 100)),
        "2+L1",
        Progress(2, static_cast<float>(1.0 / 403 * 100)),
        // The A to K bar stays where it was while the longer file goes on.
        "2+L2",
        Progress(2, static_cast<float>(2.0 / 403 * 100)),
    };
    EXPECT_EQ(catalogue.events, expected);
}

TEST(LoadCollectionsTest, FullScaleEndsJustBelowHundredAndLongerFilesStopAtHundred)
{
    FixtureDatabase db;
    db.Write("ibm_a-k.map", Lines(319, "A"));
    db.Write("ibm_l-z.map", Lines(500, "L"));
    RecordingCatalogue catalogue;

    LoadCollections(catalogue, db.Root());

    EXPECT_EQ(catalogue.titles[0].size(), 319u);
    EXPECT_EQ(catalogue.titles[1].size(), 500u);
    EXPECT_FLOAT_EQ(catalogue.last[0], static_cast<float>(318.0 / 319 * 100));
    EXPECT_LT(catalogue.last[0], 100.0f);
    EXPECT_EQ(catalogue.last[1], 100.0f);
}

TEST(LoadCollectionsTest, EmptyIndexAddsNothingAndLeavesItsBarAlone)
{
    FixtureDatabase db;
    db.Write("ibm_a-k.map", Lines(2, "A"));
    RecordingCatalogue catalogue;

    LoadCollections(catalogue, db.Root());

    EXPECT_TRUE(catalogue.titles[1].empty());
    EXPECT_EQ(catalogue.last[1], -1.0f);
    EXPECT_EQ(catalogue.titles[0], (std::vector<std::string>{"A0", "A1"}));
}

// The first 34 columns of a line; the title follows.
std::string Lead()
{
    std::string line = IndexLine("x.db", 0, 1, "");
    return line.substr(0, line.size() - 2);
}

TEST(LoadCollectionsTest, KeepsFileOrderEmptyTitlesAndNoLineEndCharacters)
{
    FixtureDatabase db;
    const std::string lead = Lead();
    // LF alone, CR alone, a 30-character line, an empty line and a last line without line end.
    db.Write("ibm_l-z.map", lead + "Zulu\n" + lead + "alpha\r" + lead.substr(0, 30) + "\r\n" +
                                lead + "Mike\r\n" + "\r\n" + lead + " Tail ");
    RecordingCatalogue catalogue;

    LoadCollections(catalogue, db.Root());

    EXPECT_EQ(catalogue.titles[1],
              (std::vector<std::string>{"Zulu", "alpha", "", "Mike", "", " Tail "}));
}

// An index that cannot be opened when the catalogues are loaded (moved away after the start-up
// check, or not a regular file) is a failure to read it, as a read error is: the load names its
// collection and the index with the system's reason, rather than pass an empty list off as it.
TEST(LoadCollectionsTest, IndexThatCannotBeOpenedIsAReadFailure)
{
    struct Case {
        std::string name;
        std::function<void(FixtureDatabase&)> setup;
        CollectionId failed;
        std::string failure;
    };
    const Case cases[] = {
        {"A to K index gone", [](FixtureDatabase& db) { db.Remove("ibm_a-k.map"); },
         CollectionId::AtoK, "1: ibm_a-k.map: No such file or directory"},
        {"L to Z index a folder",
         [](FixtureDatabase& db) {
             db.Remove("ibm_l-z.map");
             std::filesystem::create_directory(db.Db("ibm_l-z.map"));
         },
         CollectionId::LtoZ, "2: ibm_l-z.map: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDatabase db;
        db.Write("ibm_a-k.map", Lines(1, "A"));
        db.Write("ibm_l-z.map", Lines(1, "L"));
        c.setup(db);
        RecordingCatalogue catalogue;
        EXPECT_EQ(LoadCollections(catalogue, db.Root()), c.failed);
        EXPECT_EQ(catalogue.failures, std::vector<std::string>{c.failure});
    }
}

// A database folder that can be entered but not listed (mode 0711 for others, as shared home
// folders are) is read whole: its files are opened by name. Run as a user without the right to
// list it: root's right to read any folder is given up in a child process.
TEST(LoadCollectionsTest, FolderThatCanBeEnteredButNotListedIsRead)
{
    FixtureDatabase db;
    db.AddSolve(CollectionId::AtoK, "Amber", "Go north.\r\n");
    db.AddSolve(CollectionId::LtoZ, "Lantern", "Go south.\r\n");
    std::filesystem::permissions(db.Root() / "db", std::filesystem::perms(0311));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(3);
        }
        RecordingCatalogue catalogue;
        testing::RecordingViewer viewer;
        const bool read = !LoadCollections(catalogue, db.Root()) &&
                          catalogue.titles[0] == std::vector<std::string>{"Amber"} &&
                          catalogue.titles[1] == std::vector<std::string>{"Lantern"};
        const bool loaded = LoadSolve("Lantern", CollectionId::LtoZ, viewer, db.Root()) &&
                            viewer.text == "Go south.\r\n";
        ::_exit((read ? 0 : 1) + (loaded ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::filesystem::permissions(db.Root() / "db", std::filesystem::perms(0755));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the catalogues, 2: the solve, 3: no user to run as";
}

// Lines are read in large chunks: a line end split across two chunks, and a line longer than a
// chunk, still give the same lines.
// Each catalogue hears its index's size once, before its first title: 0 for a missing index.
TEST(LoadCollectionsTest, TellsEachCatalogueItsIndexSizeBeforeItsTitles)
{
    const std::string lines = Lines(3, "A");
    struct Case {
        const char* name;
        bool withSecond;
    };
    for (const Case& test : {Case{"both indexes", true}, Case{"second missing", false}}) {
        SCOPED_TRACE(test.name);
        FixtureDatabase db;
        db.Write("ibm_a-k.map", lines);
        const std::string second = Lines(5, "L") + "no line end";
        if (test.withSecond) {
            db.Write("ibm_l-z.map", second);
        }
        RecordingCatalogue catalogue;
        LoadCollections(catalogue, db.Root());
        using Expected = RecordingCatalogue::Expected;
        const std::vector<Expected> first{{lines.size(), 0}};
        const std::vector<Expected> secondExpected{{test.withSecond ? second.size() : 0, 0}};
        EXPECT_EQ(catalogue.expected[0], first);
        EXPECT_EQ(catalogue.expected[1], secondExpected);
        EXPECT_EQ(catalogue.titles[1].size(), test.withSecond ? 6U : 0U);
    }
}

TEST(LoadCollectionsTest, LinesAcrossChunkBoundaries)
{
    constexpr std::size_t kChunk = std::size_t{256} * 1024;
    const std::string prefix = Lead();
    for (std::size_t crAt : {kChunk - 1, kChunk, kChunk - 2}) {
        FixtureDatabase db;
        const std::string first = prefix + std::string(crAt - prefix.size(), 'a');
        const std::string longTitle(3 * kChunk, 'b');
        std::string contents = first + "\r\n";
        contents.append(prefix).append(longTitle).append("\r\n").append(prefix).append("end\r\n");
        db.Write("ibm_a-k.map", contents);
        RecordingCatalogue catalogue;

        LoadCollections(catalogue, db.Root());

        ASSERT_EQ(catalogue.titles[0].size(), 3u) << "CR at " << crAt;
        // Both titles are longer than the longest read: each is cut there.
        EXPECT_TRUE(catalogue.titles[0][0] ==
                    first.substr(prefix.size(), index_columns::kMaxTitleLength));
        EXPECT_TRUE(catalogue.titles[0][1] == longTitle.substr(0, index_columns::kMaxTitleLength));
        EXPECT_EQ(catalogue.titles[0][2], "end");

        // The same boundary reached by lines of a usual length, read whole.
        std::string index;
        std::size_t lines = 0;
        for (; index.size() + 200 < crAt; ++lines) {
            index += prefix + std::string(60, 's') + "\r\n";
        }
        const std::string last(crAt - index.size() - prefix.size(), 'c');
        index.append(prefix).append(last).append("\r\n").append(prefix).append("end\r\n");
        db.Write("ibm_a-k.map", index);
        RecordingCatalogue usual;
        LoadCollections(usual, db.Root());
        ASSERT_EQ(usual.titles[0].size(), lines + 2) << "CR at " << crAt;
        EXPECT_EQ(usual.titles[0][lines], last);
        EXPECT_EQ(usual.titles[0][lines + 1], "end");
    }
}

// Takes both collections at once: keeps each collection's titles and bar values apart, and notes
// any call that comes on another thread than the one that loads, but the second's titles.
class ConcurrentCatalogue final : public CatalogueSink
{
public:
    bool TakesCollectionsAtOnce() const override { return true; }
    void ExpectIndexBytes(CollectionId /*collection*/, std::uint64_t /*indexBytes*/) override
    {
        OnLoadingThread();
    }
    void AddTitle(CollectionId collection, std::string_view title) override
    {
        const std::size_t slot = static_cast<std::size_t>(collection) - 1;
        if (slot == 0) {
            OnLoadingThread();
        } else {
            secondThread = std::this_thread::get_id();
        }
        titles[slot].emplace_back(title);
        if (titles[slot].size() == throwAt[slot]) {
            throw std::bad_alloc();
        }
        if (slot == 1 && titles[slot].size() == waitForBarAt) {
            // Held until the loading thread has shown how far the file has come (or long enough
            // to fail the test rather than hang it).
            for (int waited = 0; !secondBarMoved && waited < 10'000; ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    void SetProgress(CollectionId collection, float value) override
    {
        OnLoadingThread();
        values[static_cast<int>(collection) - 1].push_back(value);
        if (collection == CollectionId::LtoZ) {
            secondBarMoved = true;
        }
    }
    void ReadFailed(CollectionId collection, std::string_view why) override
    {
        OnLoadingThread();
        failures.push_back(std::to_string(static_cast<int>(collection)) + ": " + std::string(why));
    }

    const std::thread::id loadingThread = std::this_thread::get_id();
    std::thread::id secondThread;
    bool offThread = false;
    std::size_t throwAt[2] = {0, 0}; // the title whose arrival throws, counted from 1; 0: none
    // The second collection's title, counted from 1, after which its thread waits for its bar to
    // be set; 0: none.
    std::size_t waitForBarAt = 0;
    std::atomic<bool> secondBarMoved{false};
    std::vector<std::string> titles[2];
    std::vector<float> values[2];
    std::vector<std::string> failures;

private:
    void OnLoadingThread()
    {
        if (std::this_thread::get_id() != loadingThread) {
            offThread = true;
        }
    }
};

// Read at once, the two files give the same titles, the same last bar values and the same
// failures as read in one pass; each bar only moves forward, the second's before its file is read
// whole too; and only the second's titles come on another thread. A load that fails holds part of
// the titles, as many as each thread read before it stopped.
TEST(LoadCollectionsTest, BothFilesReadAtOnceGiveWhatOnePassGives)
{
    struct Case {
        const char* name;
        int aToK; // lines; below 0: no file
        int lToZ;
    };
    const Case cases[] = {
        {"both short", 2, 3},         {"second past its scale", 319, 500},
        {"second long", 5, 5000},     {"first long", 5000, 5},
        {"both empty", 0, 0},         {"A to K index gone", -1, 3},
        {"L to Z index gone", 3, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FixtureDatabase db;
        const std::pair<const char*, int> files[] = {{"ibm_a-k.map", test.aToK},
                                                     {"ibm_l-z.map", test.lToZ}};
        for (const auto& [file, lines] : files) {
            if (lines >= 0) {
                db.Write(file, Lines(lines, file[4] == 'a' ? "A" : "L"));
            } else {
                db.Remove(file);
            }
        }
        RecordingCatalogue onePass;
        const auto onePassFailed = LoadCollections(onePass, db.Root());
        ConcurrentCatalogue atOnce;
        // A long second file waits, a few lines in, until its bar has moved.
        atOnce.waitForBarAt = test.lToZ >= 5000 ? 3 : 0;

        EXPECT_EQ(LoadCollections(atOnce, db.Root()), onePassFailed);

        EXPECT_EQ(atOnce.failures, onePass.failures);
        EXPECT_FALSE(atOnce.offThread);
        if (onePassFailed) {
            continue;
        }
        for (int slot = 0; slot < 2; ++slot) {
            EXPECT_EQ(atOnce.titles[slot], onePass.titles[slot]) << "collection " << slot + 1;
            const std::vector<float>& values = atOnce.values[slot];
            EXPECT_EQ(values.empty() ? -1.0f : values.back(), onePass.last[slot]);
            EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        }
        if (test.lToZ > 0) {
            EXPECT_NE(atOnce.secondThread, atOnce.loadingThread);
        }
        if (atOnce.waitForBarAt != 0) {
            ASSERT_GE(atOnce.values[1].size(), 2U) << "the second bar moved only at its end";
            EXPECT_LT(atOnce.values[1].front(), atOnce.values[1].back());
        }
    }
}

// An exception thrown as a title arrives ends the load and reaches its caller, from either
// thread, with the other thread ended too.
TEST(LoadCollectionsTest, ExceptionOnEitherThreadReachesTheCaller)
{
    for (const int slot : {0, 1}) {
        SCOPED_TRACE(slot == 0 ? "first collection" : "second collection");
        FixtureDatabase db;
        db.Write("ibm_a-k.map", Lines(3000, "A"));
        db.Write("ibm_l-z.map", Lines(3000, "L"));
        ConcurrentCatalogue catalogue;
        catalogue.throwAt[slot] = 10;

        EXPECT_THROW(LoadCollections(catalogue, db.Root()), std::bad_alloc);

        EXPECT_EQ(catalogue.titles[slot].size(), 10U);
    }
}

} // namespace
} // namespace orvane::database

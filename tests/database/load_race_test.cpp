// Loads while db/ changes under them: another program swaps the scratch file with a link or a
// named pipe, or a data file with a named pipe, between two system calls of the load, or a second
// copy of the program loads another title at the same time. Every load shows its own solve (or the
// note alone where its data file was not there), nothing outside db/ is read or written, and no
// load waits for ever.
#include "database/solve_loader.h"
#include "fixture_database.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orvane::database
{
namespace
{

using testing::FixtureDatabase;
using testing::RecordingViewer;

using Clock = std::chrono::steady_clock;

// Each stress case runs for this long or this many loads, whichever ends first.
constexpr auto kStressTime = std::chrono::milliseconds(1500);
constexpr int kMaxLoads = 3000;
// A load that takes longer than this is taken to wait for ever.
constexpr unsigned kLoadTimeoutSeconds = 10;

const std::string kText = "Go north.\r\nTake the lamp.\r\n";
const std::string kSecret = "Private text from outside the database folder.\r\n";
const std::string kPrecious = "must stay as it is";

struct SwapCase {
    std::string name;
    // The entry of db/ swapped with "swapped" over and over.
    std::string entry;
    std::function<void(FixtureDatabase&)> setup;
};

void PrintTo(const SwapCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<SwapCase> SwapCases()
{
    return {
        {"ScratchWithLinkOutside", "velm.~m_",
         [](FixtureDatabase& db) {
             db.Write("velm.~m_", "");
             std::filesystem::create_symlink("../precious.txt", db.Db("swapped"));
         }},
        {"ScratchWithNamedPipe", "velm.~m_",
         [](FixtureDatabase& db) {
             db.Write("velm.~m_", "");
             ASSERT_EQ(::mkfifo(db.Db("swapped").c_str(), 0600), 0);
         }},
        {"DataFileWithNamedPipe", "ibm_a-k.db",
         [](FixtureDatabase& db) { ASSERT_EQ(::mkfifo(db.Db("swapped").c_str(), 0600), 0); }},
    };
}

struct StressFigures {
    int loads = 0;
    int wrong = 0;
    long swaps = 0; // exchanges the file system made: without them nothing was raced
};

// The loads of one case, in a child process of their own, so that a load that waits for ever is
// ended by its alarm and reported rather than stopping the test program. The child writes its
// figures to `out` and ends with status 0.
[[noreturn]] void RunLoads(const FixtureDatabase& db, const SwapCase& c, int out)
{
    std::atomic<bool> stop{false};
    const int folder = ::open((db.Root() / "db").c_str(), O_RDONLY | O_DIRECTORY);
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            if (::renameat2(folder, c.entry.c_str(), folder, "swapped", RENAME_EXCHANGE) == 0) {
                ++swaps;
            }
        }
    });
    StressFigures figures;
    const auto end = Clock::now() + kStressTime;
    while (figures.loads < kMaxLoads && Clock::now() < end) {
        RecordingViewer viewer;
        ::alarm(kLoadTimeoutSeconds);
        const bool found = LoadSolve("T", CollectionId::AtoK, viewer, db.Root());
        ::alarm(0);
        ++figures.loads;
        // The data file may have been the named pipe when it was opened: then nothing was read.
        const bool right = found && (viewer.text == kText || (c.entry == "ibm_a-k.db" &&
                                                              viewer.text == LoadErrorNote(0, 0)));
        if (!right || db.Read("../precious.txt") != kPrecious ||
            db.Read("../private.db") != testing::ScrambledBlocks(kSecret)) {
            ++figures.wrong;
        }
    }
    stop = true;
    swapper.join();
    figures.swaps = swaps;
    for (const auto& entry : std::filesystem::directory_iterator(db.Root() / "db")) {
        std::error_code error;
        if (entry.is_regular_file(error) && db.Read(entry.path().filename().string()) == kSecret) {
            ++figures.wrong; // the private file, descrambled, in db/
        }
    }
    const bool written = ::write(out, &figures, sizeof figures) == sizeof figures;
    ::_exit(written ? 0 : 1);
}

class SwapStressTest : public ::testing::TestWithParam<SwapCase>
{
};

TEST_P(SwapStressTest, EveryLoadShowsItsOwnSolveAndNothingOutsideIsTouched)
{
    const SwapCase& c = GetParam();
    FixtureDatabase db;
    db.AddSolve(CollectionId::AtoK, "T", kText);
    db.Write("../precious.txt", kPrecious);
    db.Write("../private.db", testing::ScrambledBlocks(kSecret));
    std::filesystem::permissions(db.Root() / "private.db", std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write);
    c.setup(db);

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        RunLoads(db, c, pipe[1]);
    }
    ::close(pipe[1]);
    StressFigures figures;
    pollfd wait{pipe[0], POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(kLoadTimeoutSeconds * 1000 * 3));
    const bool got = ready == 1 && ::read(pipe[0], &figures, sizeof figures) == sizeof figures;
    ::close(pipe[0]);
    if (!got) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);

    ASSERT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a load did not finish (ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
        << ")";
    std::printf("[ stress  ] %s: %d loads, %ld swaps, %d wrong\n", c.name.c_str(), figures.loads,
                figures.swaps, figures.wrong);
    RecordProperty("loads", figures.loads);
    RecordProperty("wrong", figures.wrong);
    EXPECT_GT(figures.loads, 0);
    EXPECT_GT(figures.swaps, 0) << "the file system exchanged nothing";
    EXPECT_EQ(figures.wrong, 0) << "of " << figures.loads << " loads";
    EXPECT_EQ(db.Read("../precious.txt"), kPrecious);
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwapStressTest, ::testing::ValuesIn(SwapCases()),
                         [](const auto& test) { return test.param.name; });

// The entries of db/ that are not files of the database: what loads left behind.
int LeftEntries(const FixtureDatabase& db)
{
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(db.Root() / "db")) {
        const std::string name = entry.path().filename().string();
        left += name.ends_with(".map") || name.ends_with(".db") || name == "velm.~m_" ? 0 : 1;
    }
    return left;
}

// Loads killed at random moments, over and over, while the scratch file is watched: it is there
// at every look, it holds the whole solve after every kill, and what killed loads left in db/ is
// gone after the next load.
TEST(KilledLoadsTest, LeaveNothingBehindAndTheScratchFileWhole)
{
    FixtureDatabase db;
    std::string solve;
    for (int i = 0; solve.size() < std::size_t{99} * 1024; ++i) {
        solve += "Step " + std::to_string(i) + " of the long solve.\r\n";
    }
    solve.resize(99 * 1024 - 1);
    solve += '.';
    db.AddSolve(CollectionId::AtoK, "T", solve);
    RecordingViewer first;
    ASSERT_TRUE(LoadSolve("T", CollectionId::AtoK, first, db.Root()));
    const int folder = ::open((db.Root() / "db").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);

    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> delay(0, 4000); // microseconds before the kill
    int kills = 0;
    long looks = 0;
    long missing = 0;
    int wrong = 0;
    const auto end = Clock::now() + kStressTime;
    while (kills < 2000 && Clock::now() < end) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                RecordingViewer viewer;
                LoadSolve("T", CollectionId::AtoK, viewer, db.Root());
            }
        }
        const auto kill = Clock::now() + std::chrono::microseconds(delay(random));
        do {
            ++looks;
            missing += ::faccessat(folder, "velm.~m_", F_OK, 0) != 0 ? 1 : 0;
        } while (Clock::now() < kill);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ++kills;
        wrong += db.Read("velm.~m_") != solve ? 1 : 0;
    }
    ::close(folder);
    const int leftByKills = LeftEntries(db);
    RecordingViewer after;
    ASSERT_TRUE(LoadSolve("T", CollectionId::AtoK, after, db.Root()));
    EXPECT_EQ(after.text, solve);

    std::printf("[ stress  ] killed loads: %d kills, %d files left by them, %d after the next "
                "load, scratch file missing at %ld of %ld looks, %d wrong\n",
                kills, leftByKills, LeftEntries(db), missing, looks, wrong);
    RecordProperty("kills", kills);
    EXPECT_GT(kills, 10);
    EXPECT_EQ(LeftEntries(db), 0);
    EXPECT_EQ(missing, 0) << "of " << looks << " looks";
    EXPECT_EQ(wrong, 0) << "of " << kills << " kills";
}

// Runs orvane-db show in `workDir` and gives its exit status and standard output. The tool runs
// with the system's default signal actions, under the file-size limit `fileSizeLimit`.
std::pair<int, std::string> Show(const std::filesystem::path& workDir, const std::string& title,
                                 rlim_t fileSizeLimit = RLIM_INFINITY)
{
    const std::string tool = ORVANE_DB_TOOL;
    std::vector<char*> argv{const_cast<char*>(tool.c_str()), const_cast<char*>("show"),
                            const_cast<char*>(title.c_str()), nullptr};
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return {-1, {}};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit before = limit;
    limit.rlim_cur = std::min(fileSizeLimit, limit.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, tool.c_str(), &actions, &attributes, argv.data(), environ);
    ::setrlimit(RLIMIT_FSIZE, &before);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string out;
    char chunk[65536];
    for (ssize_t got; (got = ::read(pipe[0], chunk, sizeof chunk)) > 0;) {
        out.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return {-1, out};
    }
    return {WEXITSTATUS(status), out};
}

// Two copies of the program load different titles in one db/ for a few seconds: each output is
// its own solve, whole, and the scratch file ends holding one of the two.
TEST(TwoProgramsTest, EachLoadShowsItsOwnSolve)
{
    FixtureDatabase db;
    std::string large;
    for (int i = 0; large.size() < std::size_t{99} * 1024; ++i) {
        large += "Step " + std::to_string(i) + " of the long solve.\r\n";
    }
    large.resize(99 * 1024 - 1);
    large += '.';
    const std::string small = "One block only.\r\n";
    db.AddSolve(CollectionId::AtoK, "Large", large);
    db.AddSolve(CollectionId::AtoK, "Small", small);

    std::atomic<int> loads{0};
    std::atomic<int> wrong{0};
    const auto end = Clock::now() + std::chrono::seconds(3);
    auto loop = [&](const std::string& title, const std::string& expected) {
        while (Clock::now() < end) {
            const auto [status, out] = Show(db.Root(), title);
            ++loads;
            if (status != 0 || out != expected) {
                ++wrong;
            }
        }
    };
    std::thread first(loop, "Large", large);
    std::thread second(loop, "Small", small);
    first.join();
    second.join();

    std::printf("[ stress  ] two programs: %d loads, %d wrong\n", loads.load(), wrong.load());
    RecordProperty("loads", loads.load());
    RecordProperty("wrong", wrong.load());
    EXPECT_GT(loads.load(), 2);
    EXPECT_EQ(wrong.load(), 0) << "of " << loads.load() << " loads";
    const std::string scratch = db.Read("velm.~m_");
    EXPECT_TRUE(scratch == large || scratch == small) << scratch.size() << " bytes";
}

// Under a file-size limit smaller than the solve, the tool shows the solve whole, as on a full
// disk, and the scratch file keeps the solve it held.
TEST(FileSizeLimitTest, ShowPrintsTheSolveAndKeepsTheScratchFile)
{
    FixtureDatabase db;
    const std::string large = std::string(30000, 'l') + "\r\n" + std::string(60000, 'm') + ".";
    const std::string small = "One block only.\r\n";
    db.AddSolve(CollectionId::AtoK, "Large", large);
    db.AddSolve(CollectionId::AtoK, "Small", small);
    ASSERT_EQ(Show(db.Root(), "Small"), std::make_pair(0, small));

    EXPECT_EQ(Show(db.Root(), "Large", rlim_t{64} * 1024), std::make_pair(0, large));
    EXPECT_EQ(db.Read("velm.~m_"), small);
}

} // namespace
} // namespace orvane::database

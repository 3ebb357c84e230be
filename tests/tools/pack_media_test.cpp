// pack on folders beyond a plain local disk: a file system in user space (bindfs), which, like
// network file systems, cannot exchange two names in one step, and a database folder made
// read-only, packed by its owner.
#include "database/collections.h"
#include "database_packer.h"
#include "fixture_database.h"
#include "pack_test_support.h"
#include "source_layout.h"
#include "tool_run.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::tools
{
namespace
{

using database::CollectionId;
using testing::FixtureDatabase;

// The database a folder holds before the pack, and the one the pack writes.
SourceDatabase OldSource()
{
    SourceDatabase source;
    source.Solves(CollectionId::AtoK) = {{"Amber", "Go north.\r\n"}};
    source.Solves(CollectionId::LtoZ) = {{"Lantern", "Go south.\r\n"}};
    return source;
}

SourceDatabase NewSource()
{
    SourceDatabase source = OldSource();
    source.Solves(CollectionId::AtoK).push_back({"Brass Key", std::string(3000, 'k') + "\r\n"});
    source.Solves(CollectionId::LtoZ).front().text = "Go west.\r\n";
    return source;
}

// The database files a pack of `source` writes, as a pack into a plain folder writes them.
std::map<std::string, std::string> PackedFiles(const SourceDatabase& source)
{
    const FixtureDatabase reference;
    Diagnostics diagnostics;
    EXPECT_TRUE(PackDatabase(source, reference.Root(), diagnostics));
    return FilesIn(reference.Root() / "db");
}

bool IsMounted(const std::filesystem::path& mountPoint)
{
    std::ifstream table("/proc/self/mountinfo");
    std::string id;
    std::string parent;
    std::string device;
    std::string source;
    std::string target;
    std::string rest;
    while (table >> id >> parent >> device >> source >> target && std::getline(table, rest)) {
        if (target == mountPoint.string()) {
            return true;
        }
    }
    return false;
}

// Unmounts by the mount point: root directly, any other user through fusermount3.
void Unmount(const std::filesystem::path& mountPoint)
{
    if (::geteuid() == 0) {
        if (::umount2(mountPoint.c_str(), 0) != 0) {
            ::umount2(mountPoint.c_str(), MNT_DETACH);
        }
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("fusermount3", "fusermount3", "-u", "-z", mountPoint.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    if (child > 0) {
        ::waitpid(child, &status, 0);
    }
}

// A view of a folder through bindfs, a file system in user space that hands every call on to the
// folder. bindfs runs in the foreground as a child of the test; when the guard goes, the test
// passed or not, the view is unmounted by its mount point and the process is waited for by its
// id. A test program killed outright takes bindfs with it: it is told to end when its parent
// does, and unmounts then.
class BindfsView final
{
public:
    BindfsView() = default;
    ~BindfsView()
    {
        if (process_ <= 0) {
            return;
        }
        if (IsMounted(mountPoint_)) {
            Unmount(mountPoint_);
        }
        ::kill(process_, SIGTERM);
        int status = 0;
        ::waitpid(process_, &status, 0);
    }
    BindfsView(const BindfsView&) = delete;
    BindfsView& operator=(const BindfsView&) = delete;

    // Mounts the view of `folder` at the empty folder `mountPoint`, and returns once it is
    // mounted. False, with the reason in `why`, where this machine cannot mount it.
    bool Mount(const std::filesystem::path& folder, const std::filesystem::path& mountPoint,
               const std::filesystem::path& log, std::string& why)
    {
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why = std::string("no file system in user space here: /dev/fuse: ") +
                  std::strerror(errno);
            return false;
        }
        // The mount table, opened before bindfs starts, tells of every change from then on.
        const database::FileHandle table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child < 0) {
            why = std::string("cannot start bindfs: ") + std::strerror(errno);
            return false;
        }
        if (child == 0) {
            const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent || output < 0 ||
                ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0) {
                ::_exit(126);
            }
            ::execlp("bindfs", "bindfs", "-f", "--no-allow-other", folder.c_str(),
                     mountPoint.c_str(), nullptr);
            ::_exit(127);
        }
        process_ = child;
        mountPoint_ = mountPoint;
        const database::FileHandle ended(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
        while (!IsMounted(mountPoint)) {
            std::array<pollfd, 2> events{pollfd{table.get(), POLLPRI, 0},
                                         pollfd{ended.get(), POLLIN, 0}};
            // A bound on a bindfs that neither mounts nor ends, far beyond any start.
            if (!table || !ended || ::poll(events.data(), events.size(), 60'000) <= 0) {
                why = "bindfs neither mounted the view nor ended";
                return false;
            }
            if ((events[1].revents & POLLIN) != 0 && !IsMounted(mountPoint)) {
                int status = 0;
                ::waitpid(child, &status, 0);
                process_ = -1;
                std::string said;
                ReadFileBytes(log, said);
                why = WIFEXITED(status) && WEXITSTATUS(status) == 127
                          ? std::string("bindfs is not installed")
                          : "bindfs could not mount the view: " + said;
                return false;
            }
        }
        return true;
    }

private:
    std::filesystem::path mountPoint_;
    pid_t process_ = -1;
};

// A pack into a folder seen through bindfs, which refuses the exchange of two names in one step
// (renameat2 answers EINVAL): the pack puts the new database in place all the same, whole, with
// the entries of the user's own kept in db/ and nothing left beside it; a pack killed between the
// two renames that take the exchange's place is made good by the next one.
TEST(PackMediaTest, PacksIntoAFileSystemWithoutExchange)
{
    struct Case {
        std::string name;
        bool oldDatabase;
        std::string killedAt; // the step at which an earlier pack is killed; empty: none
    };
    const std::vector<Case> cases{
        {"into an empty root", false, ""},
        {"over a database with a scratch file and a folder of one's own", true, ""},
        {"after a pack killed between its two renames", true, "move new in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FixtureDatabase fixture;
        const std::filesystem::path folder = fixture.Root() / "folder";
        const std::filesystem::path view = fixture.Root() / "view";
        std::filesystem::create_directory(folder);
        std::filesystem::create_directory(view);
        Diagnostics diagnostics;
        std::map<std::string, std::string> expected = PackedFiles(NewSource());
        if (c.oldDatabase) {
            ASSERT_TRUE(PackDatabase(OldSource(), folder, diagnostics));
            WriteFileBytes(folder / database::kScratchPath, "the last solve loaded");
            WriteOwnFolder(folder / "db");
            expected["velm.~m_"] = "the last solve loaded";
        }
        ASSERT_TRUE(WriteSourceLayout(NewSource(), fixture.Root() / "src", false, diagnostics));

        BindfsView bindfs;
        std::string why;
        if (!bindfs.Mount(folder, view, fixture.Root() / "bindfs.log", why)) {
            GTEST_SKIP() << why;
        }
        if (!c.killedAt.empty()) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                PackOptions options;
                options.step = [&c](std::string_view step) {
                    if (step == c.killedAt) {
                        ::raise(SIGKILL);
                    }
                    return true;
                };
                Diagnostics ignored;
                PackDatabase(NewSource(), view, ignored, options);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the pack never came to the step " << c.killedAt;
        }

        const ToolRun run = RunInProcess(fixture.Root(), {"pack", "src", "--root", "view"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(std::filesystem::is_directory(view / "db")) << run.err;
        EXPECT_TRUE(FilesIn(view / "db") == expected) << "not the new database, whole";
        EXPECT_TRUE(database::CheckDatabaseFiles(view));
        EXPECT_EQ(NamesIn(view), std::set<std::string>{"db"});
        EXPECT_EQ(c.oldDatabase, HoldsOwnFolder(view / "db"));
    }
}

constexpr uid_t kNobody = 65534;
constexpr int kNoUserToRunAs = 99;

// The user the permission binds: the one running the test, or nobody when that is root, whom a
// folder's mode does not stop. The folder and all in it are given to nobody then.
void GiveToNobody(const std::filesystem::path& folder)
{
    if (::geteuid() != 0) {
        return;
    }
    ::lchown(folder.c_str(), kNobody, kNobody);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        ::lchown(entry.path().c_str(), kNobody, kNobody);
    }
}

// A database folder made read-only (mode 0555, as a copy from a disc leaves it), packed by its
// owner: the pack refuses it with a reason and ends with 1, and writes nothing, neither in db/
// nor beside it; the folder keeps its mode and everything in it.
TEST(PackMediaTest, ReadOnlyDatabaseFolderIsRefusedAndNothingIsWritten)
{
    struct Case {
        std::string name;
        bool ownFile;
        bool ownFolder;
    };
    const std::vector<Case> cases{
        {"database files alone", false, false},
        {"with a file of one's own", true, false},
        {"with a folder of one's own", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FixtureDatabase fixture;
        const std::filesystem::path root = fixture.Root() / "owner";
        Diagnostics diagnostics;
        ASSERT_TRUE(PackDatabase(OldSource(), root, diagnostics));
        ASSERT_TRUE(WriteSourceLayout(NewSource(), root / "src", false, diagnostics));
        if (c.ownFile) {
            WriteFileBytes(root / "db" / "walkthrough-notes.txt", "mine");
        }
        if (c.ownFolder) {
            WriteOwnFolder(root / "db");
        }
        GiveToNobody(root);
        std::filesystem::permissions(root / "db", std::filesystem::perms(0555));
        const auto before = FilesIn(root / "db");
        const auto rootBefore = NamesIn(root);

        std::array<int, 2> said{};
        ASSERT_EQ(::pipe(said.data()), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(said[0]);
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                                     ::setuid(kNobody) != 0)) {
                ::_exit(kNoUserToRunAs);
            }
            const ToolRun run = RunInProcess(root, {"pack", "src"});
            std::string why;
            WriteAll(said[1], run.err, why);
            ::_exit(run.exitCode);
        }
        ::close(said[1]);
        std::string err;
        std::array<char, 512> chunk{};
        for (ssize_t got = 0; (got = ::read(said[0], chunk.data(), chunk.size())) > 0;) {
            err.append(chunk.data(), static_cast<std::size_t>(got));
        }
        ::close(said[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const auto after = FilesIn(root / "db");
        const auto mode = std::filesystem::status(root / "db").permissions();
        std::filesystem::permissions(root / "db", std::filesystem::perms(0755));
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kNoUserToRunAs) {
            GTEST_SKIP() << "no user to run as whom a folder's mode binds";
        }

        EXPECT_EQ(WEXITSTATUS(status), 1) << err;
        EXPECT_NE(err.find("read-only"), std::string::npos) << err;
        EXPECT_TRUE(after == before) << "db/ changed";
        EXPECT_EQ(mode, std::filesystem::perms(0555));
        EXPECT_EQ(NamesIn(root), rootBefore);
        EXPECT_EQ(c.ownFolder, HoldsOwnFolder(root / "db"));
    }
}

} // namespace
} // namespace orvane::tools

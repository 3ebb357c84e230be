#include "pack_folder.h"

#include "database/collections.h"
#include "database/database_files.h"
#include "folder_entries.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace orvane::tools
{
namespace
{

using database::FileHandle;

constexpr std::string_view kBuildPrefix = "db.packing-";
constexpr std::string_view kSetAsideMark = ".replaced-";

// What a pack has beside db/ while it runs: its build folder (db.packing-PID-RANDOM) and, on a
// file system that cannot exchange two names, db/ set aside under the name it had
// (db.replaced-PID-RANDOM, or DB.replaced-... for a DB/).
struct PackEntry {
    pid_t packer = 0;         // 0: not an entry of a pack
    std::string setAsideFrom; // the name db/ had, for a db/ set aside; empty for a build folder
};

// The process number that opens "PID-RANDOM"; 0 when the text is not such.
pid_t PackerOf(std::string_view rest)
{
    const std::size_t digits = rest.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string_view::npos || digits > 9 || rest[digits] != '-') {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(rest.substr(0, digits))));
}

PackEntry PackEntryOf(std::string_view name)
{
    if (name.starts_with(kBuildPrefix)) {
        return {PackerOf(name.substr(kBuildPrefix.size())), {}};
    }
    const std::size_t mark = name.find(kSetAsideMark);
    if (mark == std::string_view::npos ||
        !database::SameNameIgnoringCase(name.substr(0, mark), database::kDatabaseDir)) {
        return {};
    }
    return {PackerOf(name.substr(mark + kSetAsideMark.size())), std::string(name.substr(0, mark))};
}

bool Exists(int folder, const std::string& name)
{
    struct stat status {
    };
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

FileHandle OpenFolder(int folder, const std::string& name)
{
    return FileHandle(
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace

bool WriteAll(int file, std::string_view bytes, std::string& why)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(file, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            why = put < 0 ? database::SystemReason(errno) : "nothing written";
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Flushes what was written to a file or folder to the disk. A file system that keeps no flush
// for it (fsync refused with EINVAL or ENOTSUP, as some network and user-space file systems
// answer) has nothing to wait for: that is no failure. Otherwise errno says why it failed.
bool FlushToDisk(int descriptor)
{
    if (::fsync(descriptor) == 0) {
        return true;
    }
    return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

bool CloseWritten(FileHandle& file, std::string& why)
{
    if (!file) {
        return true;
    }
    const bool flushed = FlushToDisk(file.get());
    const int flushError = errno;
    if (::close(file.Release()) != 0 || !flushed) {
        why = database::SystemReason(flushed ? errno : flushError);
        return false;
    }
    return true;
}

PackFolder::PackFolder(std::filesystem::path root, PackStep step)
    : root_(std::move(root)), databasePath_(root_ / database::kDatabaseDir), step_(std::move(step))
{
}

PackFolder::~PackFolder()
{
    if (committed_ || !build_) {
        return;
    }
    // The build may have been given db/'s mode, which need not let its files be removed.
    ::fchmod(build_.get(), S_IRWXU);
    RemoveFilesOf(build_.get());
    ::unlinkat(rootFolder_.get(), buildName_.c_str(), AT_REMOVEDIR);
}

bool PackFolder::Step(std::string_view name, std::string& why) const
{
    if (step_ && !step_(name)) {
        why = "stopped before: " + std::string(name);
        return false;
    }
    return true;
}

// One pack at a time in a root folder: the lock on the root folder's handle goes with the handle,
// when the pack ends or its process does, and leaves nothing on the disk. Where the file system
// keeps no locks (a network one may refuse them on a folder), the pack goes on without.
bool PackFolder::Lock(std::string& why)
{
    if (::flock(rootFolder_.get(), LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return true;
    }
    if (errno == EWOULDBLOCK) {
        why = "another pack into " + (root_.empty() ? std::string(".") : root_.string()) +
              " is under way; try again when it has ended";
        return false;
    }
    return true;
}

// A pack replaces db/ and removes the old folder's files, which a read-only db/ forbids. Rather
// than fail half-way or leave the old database beside db/, the pack refuses before it writes
// anything. Root, whom no mode stops, packs it and keeps its mode.
bool PackFolder::RefuseReadOnlyDatabase(std::string& why) const
{
    const std::string name =
        database::EntryNameIgnoringCase(rootFolder_.get(), database::kDatabaseDir);
    const FileHandle db = OpenFolder(rootFolder_.get(), name);
    if (!db || ::faccessat(db.get(), ".", W_OK, AT_EACCESS) == 0 || errno != EACCES) {
        return false;
    }
    why = "cannot pack into " + (root_ / name).string() +
          ": the folder is read-only; make it writable (chmod u+w) to pack into it";
    return true;
}

// What interrupted packs of this user left beside db/, made good. While this pack holds the lock
// no other one runs here, so every such entry is left over; without the lock, those whose pack
// no longer runs. A db/ set aside and not replaced goes back in its place first. Then the
// folders of the user's own in any of them go back into db/: a build folder holds them from
// before an exchange that did not come, the old folder of a pack of an earlier version from
// after one. The rest is removed, the folder made writable first, as a pack of an earlier version
// left it read-only. A folder of the user's whose name db/ has taken meanwhile stays, with what
// holds it.
void PackFolder::MakeGoodLeftPacks() const
{
    const int root = rootFolder_.get();
    std::vector<std::string> left;
    for (const std::string& name : EntriesOf(root)) {
        const PackEntry entry = PackEntryOf(name);
        if (entry.packer <= 0 || entry.packer == ::getpid() ||
            (!locked_ && (::kill(entry.packer, 0) == 0 || errno != ESRCH))) {
            continue;
        }
        struct stat status {
        };
        if (::fstatat(root, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
            continue;
        }
        if (!entry.setAsideFrom.empty() &&
            !Exists(root, database::EntryNameIgnoringCase(root, database::kDatabaseDir)) &&
            RenameWithoutReplacing(root, name, root, entry.setAsideFrom)) {
            continue;
        }
        left.push_back(name);
    }
    const FileHandle db =
        OpenFolder(root, database::EntryNameIgnoringCase(root, database::kDatabaseDir));
    for (const std::string& name : left) {
        const FileHandle folder = OpenFolder(root, name);
        if (!folder) {
            continue;
        }
        ::fchmod(folder.get(), S_IRWXU);
        for (const std::string& entry : EntriesOf(folder.get())) {
            if (db && IsFolder(folder.get(), entry)) {
                RenameWithoutReplacing(folder.get(), entry, db.get(), entry);
            }
        }
        if (RemoveFilesOf(folder.get())) {
            ::unlinkat(root, name.c_str(), AT_REMOVEDIR);
        }
    }
}

bool PackFolder::Open(std::string& why)
{
    // An empty root is the current directory, as it is for the reading of a database.
    const std::filesystem::path root = root_.empty() ? std::filesystem::path(".") : root_;
    std::error_code error;
    std::filesystem::create_directories(root, error);
    rootFolder_ = FileHandle(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFolder_) {
        why = "cannot open " + root.string() + ": " + database::SystemReason(errno);
        return false;
    }
    if (!Lock(why)) {
        return false;
    }
    MakeGoodLeftPacks();
    if (RefuseReadOnlyDatabase(why) || !Step("create folder", why)) {
        return false;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = std::string(kBuildPrefix) + std::to_string(::getpid()) + "-" +
                           database::RandomNamePart();
        if (::mkdirat(rootFolder_.get(), name.c_str(), 0777) == 0) {
            buildName_ = std::move(name);
            build_ = OpenFolder(rootFolder_.get(), buildName_);
            if (!build_) {
                why = "cannot open " + (root_ / buildName_).string() + ": " +
                      database::SystemReason(errno);
                ::unlinkat(rootFolder_.get(), buildName_.c_str(), AT_REMOVEDIR);
                return false;
            }
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    why = "cannot create a folder in " + root.string() + ": " + database::SystemReason(errno);
    return false;
}

FileHandle PackFolder::Create(const std::string& name, std::string& why)
{
    if (!Step("write " + name, why)) {
        return {};
    }
    FileHandle file(::openat(build_.get(), name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) {
        why = "cannot create " + name + ": " + database::SystemReason(errno);
    }
    return file;
}

// The user's folders moved into the build folder go back into the old db/. One that cannot is
// named in `why`; it stays in the build folder, which then stays too, and the next pack puts it
// back.
void PackFolder::MoveBack(int old, const std::vector<std::string>& moved, std::string& why) const
{
    for (const std::string& name : moved) {
        if (!RenameWithoutReplacing(build_.get(), name, old, name)) {
            why += "; " + name + " waits in " + (root_ / buildName_).string() +
                   " for the next pack to put it back";
        }
    }
}

// The build folder in db/'s place: in one step where the file system can exchange two names;
// else in two renames, db/ set aside and the build folder given its name. `oldName` gets the name
// the old folder has then, empty when there was none. False, with db/ as it was, when it cannot
// be done.
bool PackFolder::PutInPlace(const std::string& db, bool replacing, std::string& oldName,
                            std::string& why) const
{
    const int root = rootFolder_.get();
    if (::renameat2(root, buildName_.c_str(), root, db.c_str(),
                    replacing ? RENAME_EXCHANGE : RENAME_NOREPLACE) == 0) {
        oldName = replacing ? buildName_ : std::string();
        return true;
    }
    const std::string failure =
        "cannot put the new database in place of " + databasePath_.string() + ": ";
    if (!RenameFlagsUnsupported(errno)) {
        why = failure + database::SystemReason(errno);
        return false;
    }
    oldName.clear();
    if (!replacing) {
        if (RenameWithoutReplacing(root, buildName_, root, db)) {
            return true;
        }
        why = failure + database::SystemReason(errno);
        return false;
    }
    const std::string aside =
        db + std::string(kSetAsideMark) + buildName_.substr(kBuildPrefix.size());
    if (!RenameWithoutReplacing(root, db, root, aside)) {
        why = failure + database::SystemReason(errno);
        return false;
    }
    // db/ is missing until the next rename; a pack stopped here leaves the old database set
    // aside, which the next pack puts back.
    std::string stopped;
    if (!Step("move new in", stopped) || !RenameWithoutReplacing(root, buildName_, root, db)) {
        why = stopped.empty() ? failure + database::SystemReason(errno) : stopped;
        if (!RenameWithoutReplacing(root, aside, root, db)) {
            why += "; the old database waits in " + (root_ / aside).string() +
                   " for the next pack to put it back";
        }
        return false;
    }
    oldName = aside;
    return true;
}

bool PackFolder::Commit(const std::function<bool(std::string_view name)>& dropped,
                        std::vector<std::string>& warnings, std::string& why)
{
    if (!Step("carry over", why)) {
        return false;
    }
    // The database folder the program reads: db/, or the one in another letter case (DB/) that
    // a copy from such media made; a pack replaces it under its own name.
    const std::string db =
        database::EntryNameIgnoringCase(rootFolder_.get(), database::kDatabaseDir);
    databasePath_ = root_ / db;
    const FileHandle old = OpenFolder(rootFolder_.get(), db);
    if (!old && errno != ENOENT) {
        why = "cannot open " + databasePath_.string() + ": " +
              (errno == ELOOP ? "a symbolic link; pack into the folder it names"
                              : database::SystemReason(errno));
        return false;
    }
    // The entries kept go into the build folder before the exchange, so that it takes them into
    // db/ with the new database: files as links, folders moved.
    std::vector<std::string> moved;
    if (old) {
        for (const std::string& name : EntriesOf(old.get())) {
            if (dropped(name)) {
                continue;
            }
            const bool folder = IsFolder(old.get(), name);
            if (folder ? !RenameWithoutReplacing(old.get(), name, build_.get(), name)
                       : ::linkat(old.get(), name.c_str(), build_.get(), name.c_str(), 0) != 0 &&
                             errno != EEXIST) {
                why = "cannot keep " + (databasePath_ / name).string() + ": " +
                      database::SystemReason(errno);
                MoveBack(old.get(), moved, why);
                return false;
            }
            if (folder) {
                moved.push_back(name);
            }
        }
        struct stat status {
        };
        if (::fstat(old.get(), &status) == 0) {
            ::fchmod(build_.get(), status.st_mode & 07777);
        }
    }
    // The build folder's entries reach the disk before it takes db/'s place, as its files did
    // when they were closed: a power failure after the exchange finds the new database whole.
    std::string oldName;
    if (!FlushToDisk(build_.get())) {
        why =
            "cannot write " + (root_ / buildName_).string() + ": " + database::SystemReason(errno);
    } else if (Step("exchange", why) && PutInPlace(db, static_cast<bool>(old), oldName, why)) {
        committed_ = true;
    }
    if (!committed_) {
        // Given db/'s mode, the build folder may not let the user's folders out again.
        ::fchmod(build_.get(), S_IRWXU);
        MoveBack(old.get(), moved, why);
        return false;
    }
    // The exchange is an entry of the root folder: flushed, it holds through a power failure.
    // Failing that, the new database is in place all the same, and may be found the old one after
    // a power failure.
    if (!FlushToDisk(rootFolder_.get())) {
        warnings.push_back("cannot flush " + (root_.empty() ? std::string(".") : root_.string()) +
                           " to the disk (" + database::SystemReason(errno) +
                           "); after a power failure it may hold the old database");
    }
    if (oldName.empty()) {
        return true;
    }
    // The new database is in place; a stop from here on leaves the old one beside it, which the
    // next pack removes.
    std::string ignored;
    Step("remove old", ignored);
    if (!RemoveFilesOf(old.get()) ||
        ::unlinkat(rootFolder_.get(), oldName.c_str(), AT_REMOVEDIR) != 0) {
        warnings.push_back("the old database stays in " + (root_ / oldName).string());
    }
    return true;
}

} // namespace orvane::tools

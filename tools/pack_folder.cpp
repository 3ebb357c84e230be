#include "pack_folder.h"

#include "database/collections.h"
#include "database/database_files.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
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

// The names of a folder's entries, without "." and "..". Empty when it cannot be listed.
std::vector<std::string> EntriesOf(int folder)
{
    std::vector<std::string> names;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return names;
    }
    DIR* const entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(entries);
    return names;
}

bool IsFolder(int folder, const std::string& name)
{
    struct stat status {
    };
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

// Removes every entry of the folder that is not a folder itself. False when any stays.
bool RemoveFilesOf(int folder)
{
    bool all = true;
    for (const std::string& name : EntriesOf(folder)) {
        if (IsFolder(folder, name) || ::unlinkat(folder, name.c_str(), 0) != 0) {
            all = false;
        }
    }
    return all;
}

// The process number in a build folder's name; 0 when the name is not one.
pid_t BuilderOf(std::string_view name)
{
    if (!name.starts_with(kBuildPrefix)) {
        return 0;
    }
    name.remove_prefix(kBuildPrefix.size());
    const std::size_t digits = name.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string_view::npos || digits > 9 || name[digits] != '-') {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(name.substr(0, digits))));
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

// Build folders of this user whose pack no longer runs: their files go, and the folder with them
// when nothing else is in it (a folder of the user's that an interrupted exchange had not yet
// moved stays, with what holds it).
void PackFolder::RemoveLeftBuilds() const
{
    for (const std::string& name : EntriesOf(rootFolder_.get())) {
        const pid_t builder = BuilderOf(name);
        if (builder <= 0 || builder == ::getpid() || ::kill(builder, 0) == 0 || errno != ESRCH) {
            continue;
        }
        const FileHandle left(::openat(rootFolder_.get(), name.c_str(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {
        };
        if (left && ::fstat(left.get(), &status) == 0 && status.st_uid == ::geteuid() &&
            RemoveFilesOf(left.get())) {
            ::unlinkat(rootFolder_.get(), name.c_str(), AT_REMOVEDIR);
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
    RemoveLeftBuilds();
    if (!Step("create folder", why)) {
        return false;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = std::string(kBuildPrefix) + std::to_string(::getpid()) + "-" +
                           database::RandomNamePart();
        if (::mkdirat(rootFolder_.get(), name.c_str(), 0777) == 0) {
            buildName_ = std::move(name);
            build_ = FileHandle(::openat(rootFolder_.get(), buildName_.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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

bool PackFolder::Commit(const std::function<bool(std::string_view name)>& dropped,
                        std::vector<std::string>& warnings, std::string& why)
{
    if (!Step("carry over", why)) {
        return false;
    }
    // The database folder the program reads: db/, or the one in another letter case (DB/) that
    // a copy from such media made; a pack replaces it under its own name.
    const std::string dbName =
        database::EntryNameIgnoringCase(rootFolder_.get(), database::kDatabaseDir);
    const char* const db = dbName.c_str();
    databasePath_ = root_ / dbName;
    const FileHandle old(
        ::openat(rootFolder_.get(), db, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!old && errno != ENOENT) {
        why = "cannot open " + databasePath_.string() + ": " +
              (errno == ELOOP ? "a symbolic link; pack into the folder it names"
                              : database::SystemReason(errno));
        return false;
    }
    std::vector<std::string> folders;
    if (old) {
        struct stat status {
        };
        if (::fstat(old.get(), &status) == 0) {
            ::fchmod(build_.get(), status.st_mode & 07777);
        }
        for (const std::string& name : EntriesOf(old.get())) {
            if (dropped(name)) {
                continue;
            }
            if (IsFolder(old.get(), name)) {
                folders.push_back(name);
            } else if (::linkat(old.get(), name.c_str(), build_.get(), name.c_str(), 0) != 0 &&
                       errno != EEXIST) {
                why = "cannot keep " + (databasePath_ / name).string() + ": " +
                      database::SystemReason(errno);
                return false;
            }
        }
    }
    // The build folder's entries reach the disk before it takes db/'s place, as its files did
    // when they were closed: a power failure after the exchange finds the new database whole.
    if (!FlushToDisk(build_.get())) {
        why =
            "cannot write " + (root_ / buildName_).string() + ": " + database::SystemReason(errno);
        return false;
    }
    if (!Step("exchange", why)) {
        return false;
    }
    if (::renameat2(rootFolder_.get(), buildName_.c_str(), rootFolder_.get(), db,
                    old ? RENAME_EXCHANGE : RENAME_NOREPLACE) != 0) {
        why = "cannot put the new database in place of " + databasePath_.string() + ": " +
              database::SystemReason(errno);
        return false;
    }
    committed_ = true;
    // The exchange is an entry of the root folder: flushed, it holds through a power failure.
    // Failing that, the new database is in place all the same, and may be found the old one after
    // a power failure.
    if (!FlushToDisk(rootFolder_.get())) {
        warnings.push_back("cannot flush " + (root_.empty() ? std::string(".") : root_.string()) +
                           " to the disk (" + database::SystemReason(errno) +
                           "); after a power failure it may hold the old database");
    }
    if (!old) {
        return true;
    }
    // The new database is in place; a stop from here on leaves the old one beside it, which the
    // next pack removes.
    std::string ignored;
    Step("remove old", ignored);
    for (const std::string& name : folders) {
        if (::renameat2(old.get(), name.c_str(), build_.get(), name.c_str(), RENAME_NOREPLACE) !=
            0) {
            warnings.push_back("cannot move " + name + " into the new " + databasePath_.string() +
                               ": " + database::SystemReason(errno));
        }
    }
    if (!RemoveFilesOf(old.get()) ||
        ::unlinkat(rootFolder_.get(), buildName_.c_str(), AT_REMOVEDIR) != 0) {
        warnings.push_back("the old database stays in " + (root_ / buildName_).string());
    }
    return true;
}

} // namespace orvane::tools

/*
 * Gives the database tests disk conditions to run against: read-only folders through bind mounts,
 * a full disk through a small tmpfs, and append-only folders through an inode flag. It also gives
 * a snapshot of a folder tree and the process's memory figures read from /proc. Mounts are made
 * only once the process has its own mount namespace, which is entered during static
 * initialisation. MediaStates records each mount and flag it sets and undoes them in its
 * destructor.
 */
#include "media_support.h"

#include "database/collections.h"
#include "database/database_files.h"
#include "reported_attributes.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace orvane::testing
{
namespace
{

// Entered once, before the program starts a thread: mounts made later are private to it.
const bool kOwnMountNamespace = [] {
    // Without making / recursively private, mounts made here could still propagate back to the
    // parent namespace through shared propagation.
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

// Mounts are made only where they stay private to this program: in the system's own mount table
// a test stopped early would leave them behind.
bool MountsArePrivate(std::string& why)
{
    // The reason is set only on failure, so callers can return false and pass `why` on unchanged.
    if (!kOwnMountNamespace) {
        why = "no mount namespace of its own: read-only media and a full disk need one";
    }
    return kOwnMountNamespace;
}

// Sets or clears one of the folder's inode flags (what chattr does). The system's error number
// when it cannot, else 0.
int SetFolderFlag(const std::filesystem::path& path, int flag, bool set)
{
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return errno;
    }
    int flags = 0;
    int error = 0;
    // Read, change, write: the current flags are fetched first so that setting one flag leaves the
    // others as they were.
    if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0) {
        error = errno;
    } else {
        flags = set ? flags | flag : flags & ~flag;
        // The error is taken before close, which could otherwise overwrite errno.
        error = ::ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0 ? 0 : errno;
    }
    ::close(folder);
    return error;
}

long StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // A line reads like "VmRSS:   1234 kB": stol skips the blanks and stops at " kB", giving
        // 1234. A field that is absent gives -1.
        if (line.starts_with(field + ":")) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

} // namespace

std::map<std::string, std::string> ListingWithoutScratch(const std::filesystem::path& root)
{
    std::map<std::string, std::string> listing;
    // Each relative path maps to its kind, or for a file to its size and content hash. Comparing
    // two listings shows whether anything besides the scratch file changed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
        if (name == database::kScratchPath) {
            continue;
        }
        if (entry.is_symlink()) {
            listing[name] = "link";
        } else if (entry.is_directory()) {
            listing[name] = "dir";
        } else if (!entry.is_regular_file()) {
            listing[name] = "other";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
            listing[name] = std::to_string(bytes.size()) + " " +
                            std::to_string(std::hash<std::string>{}(bytes));
        }
    }
    return listing;
}

MediaStates::~MediaStates()
{
    // Unmounts in reverse order, so a mount stacked on an earlier one's path comes off first.
    // MNT_DETACH lets a busy mount detach anyway.
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) {
        ::umount2(it->c_str(), MNT_DETACH);
    }
    for (const auto& path : appendOnly_) {
        SetFolderFlag(path, FS_APPEND_FL, false);
    }
    if (reported_) {
        StopReporting();
    }
}

bool MediaStates::MakeReadOnly(const std::filesystem::path& path, std::string& why)
{
    if (!MountsArePrivate(why)) {
        return false;
    }
    if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why = std::string("cannot bind-mount (") + database::SystemReason(errno) +
              "): read-only media need the right to mount";
        return false;
    }
    // Recorded before the remount, so the destructor unmounts it even if making it read-only
    // fails.
    mounted_.push_back(path);
    // A bind mount cannot be made read-only in the same call that creates it; that needs this
    // second remount.
    if (::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        why = std::string("cannot make the bind mount read-only (") +
              database::SystemReason(errno) + ")";
        return false;
    }
    return true;
}

bool MediaStates::MountTmpfs(const std::filesystem::path& path, std::size_t bytes, std::string& why)
{
    if (!MountsArePrivate(why)) {
        return false;
    }
    // For example, 65536 bytes gives the option "size=65536".
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = std::string("cannot mount a tmpfs (") + database::SystemReason(errno) +
              "): a full disk needs the right to mount";
        return false;
    }
    mounted_.push_back(path);
    return true;
}

bool MediaStates::MakeAppendOnly(const std::filesystem::path& path, std::string& why)
{
    if (const int error = SetFolderFlag(path, FS_APPEND_FL, true); error != 0) {
        why = std::string("cannot make the folder append-only (") + database::SystemReason(error) +
              "): its file system needs the flag (ext4, xfs and btrfs have it), and this program "
              "the right to set it";
        return false;
    }
    // Recorded only on success, so the destructor clears only flags this object set.
    appendOnly_.push_back(path);
    return true;
}

void MediaStates::ReportAppendOnly(const std::filesystem::path& path)
{
    testing::ReportAppendOnly(path);
    reported_ = true;
}

long ResidentKiB()
{
    return StatusKiB("VmRSS");
}

long PeakResidentKiB()
{
    return StatusKiB("VmHWM");
}

void ResetPeakMemory()
{
    // Writing 5 to clear_refs resets the peak resident size that VmHWM reports.
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace orvane::testing

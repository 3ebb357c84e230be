/*
 * Records fsync, linkat and renameat2 calls while a SyncCallLog lives, using the __wrap_/__real_
 * pairs of linker symbol wrapping. Each wrapper takes gLock, and while recording is on it appends
 * a line to gCalls naming the paths relative to gRoot. It then passes the call on, except that an
 * fsync is failed with gSyncError without being made once FailSyncs has set that value. The
 * SyncCallLog constructor clears the calls and the failure and turns recording on; the destructor
 * turns it off.
 */
#include "sync_calls.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <unistd.h>

extern "C" int __real_fsync(int descriptor);
extern "C" int __real_linkat(int fromFolder, const char* from, int toFolder, const char* to,
                             int flags);
extern "C" int __real_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                                unsigned int flags);

namespace
{

// State shared by the wrappers and SyncCallLog, always read and written under gLock, since the
// code under test may make these calls from any thread.
std::mutex gLock;
bool gActive = false;
std::string gRoot;
std::vector<std::string> gCalls;
int gSyncError = 0;

// The path a descriptor stands for, relative to the root given ("." for the root itself).
std::string PathOf(int descriptor)
{
    std::error_code error;
    // AT_FDCWD stands for the working folder; any other descriptor is resolved through its
    // /proc/self/fd link, which holds the absolute path it was opened with.
    const std::filesystem::path path =
        descriptor == AT_FDCWD
            ? std::filesystem::current_path(error)
            : std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    return path.lexically_relative(gRoot).string();
}

std::string PathOf(int folder, const char* name)
{
    // Joins the folder's path to the name and drops "." parts: folder "." with name "a" gives "a",
    // and "db" with "x" gives "db/x".
    return (std::filesystem::path(PathOf(folder)) / name).lexically_normal().string();
}

void Record(const std::string& call)
{
    gCalls.push_back(call);
}

} // namespace

extern "C" int __wrap_fsync(int descriptor)
{
    const std::lock_guard lock(gLock);
    if (gActive) {
        Record("sync " + PathOf(descriptor));
        // A set error returns -1 with errno before the real fsync, so no flush happens while syncs
        // are failed.
        if (gSyncError != 0) {
            errno = gSyncError;
            return -1;
        }
    }
    return __real_fsync(descriptor);
}

extern "C" int __wrap_linkat(int fromFolder, const char* from, int toFolder, const char* to,
                             int flags)
{
    const std::lock_guard lock(gLock);
    if (gActive) {
        Record("link " + PathOf(fromFolder, from) + " " + PathOf(toFolder, to));
    }
    return __real_linkat(fromFolder, from, toFolder, to, flags);
}

extern "C" int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                                unsigned int flags)
{
    const std::lock_guard lock(gLock);
    if (gActive) {
        Record("rename " + PathOf(fromFolder, from) + " " + PathOf(toFolder, to));
    }
    return __real_renameat2(fromFolder, from, toFolder, to, flags);
}

namespace orvane::testing
{

SyncCallLog::SyncCallLog(const std::filesystem::path& root)
{
    const std::lock_guard lock(gLock);
    // Made canonical, so it compares with the resolved absolute paths that /proc gives for
    // descriptors.
    gRoot = std::filesystem::canonical(root).string();
    gCalls.clear();
    gSyncError = 0;
    gActive = true;
}

SyncCallLog::~SyncCallLog()
{
    const std::lock_guard lock(gLock);
    // Only stops the recording; the recorded calls and any sync error stay until the next log is
    // constructed.
    gActive = false;
}

std::vector<std::string> SyncCallLog::Calls() const
{
    const std::lock_guard lock(gLock);
    return gCalls;
}

void SyncCallLog::FailSyncs(int error)
{
    const std::lock_guard lock(gLock);
    gSyncError = error;
}

} // namespace orvane::testing

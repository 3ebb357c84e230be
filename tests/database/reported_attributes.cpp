/*
 * Wraps statx() so one file or folder, matched by device and inode after the real call, is
 * reported append-only without setting any flag on it. ReportAppendOnly arms the match, and
 * StopReporting ends it.
 */
#include "reported_attributes.h"

#include <atomic>
#include <sys/stat.h>
#include <sys/sysmacros.h>

extern "C" int __real_statx(int folder, const char* path, int flags, unsigned int mask,
                            struct statx* status);

namespace
{

std::atomic<bool> gActive{false};
dev_t gDevice = 0;
ino_t gInode = 0;

} // namespace

// Every statx() of the test program and of the libraries linked into it statically comes here.
extern "C" int __wrap_statx(int folder, const char* path, int flags, unsigned int mask,
                            struct statx* status)
{
    const int result = __real_statx(folder, path, flags, mask, status);
    // statx splits the device into major and minor numbers, so makedev rebuilds it to compare with
    // what stat gave.
    if (result == 0 && gActive.load() &&
        makedev(status->stx_dev_major, status->stx_dev_minor) == gDevice &&
        status->stx_ino == gInode) {
        status->stx_attributes |= STATX_ATTR_APPEND;
        // Setting the bit in the mask as well makes the caller treat the attribute as supported,
        // so it is not ignored.
        status->stx_attributes_mask |= STATX_ATTR_APPEND;
    }
    return result;
}

namespace orvane::testing
{

void ReportAppendOnly(const std::filesystem::path& path)
{
    struct stat status {
    };
    if (::stat(path.c_str(), &status) == 0) {
        gDevice = status.st_dev;
        gInode = status.st_ino;
        gActive = true;
    }
}

void StopReporting()
{
    gActive = false;
}

} // namespace orvane::testing

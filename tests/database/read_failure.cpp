/*
 * Wraps read() so tests can simulate a bad sector in one file or count the bytes read from it.
 * Each guard's constructor stats the path and puts its device and inode into globals that the
 * wrapper checks, so every descriptor naming the file is caught. If the stat fails, the guard
 * never becomes active. Only one file of each kind can be watched at a time.
 */
#include "read_failure.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

extern "C" ssize_t __real_read(int descriptor, void* into, std::size_t size);

namespace
{

struct FailingFile {
    dev_t device = 0;
    ino_t inode = 0;
    off_t failAt = 0;
    off_t failUntil = 0;
};

std::atomic<bool> gActive{false};
FailingFile gFile;

std::atomic<bool> gCounting{false};
dev_t gCountedDevice = 0;
ino_t gCountedInode = 0;
std::atomic<std::uint64_t> gCounted{0};

bool IsFile(const struct stat& status, dev_t device, ino_t inode)
{
    return status.st_dev == device && status.st_ino == inode;
}

} // namespace

// Every read() of the test program and of the libraries linked into it statically comes here.
extern "C" ssize_t __wrap_read(int descriptor, void* into, std::size_t size)
{
    struct stat status {
    };
    // The wrapper calls fstat only while a guard is active, so other reads cost only atomic loads.
    const bool known = (gActive.load() || gCounting.load()) && ::fstat(descriptor, &status) == 0;
    if (known && gActive.load() && IsFile(status, gFile.device, gFile.inode)) {
        const off_t at = ::lseek(descriptor, 0, SEEK_CUR);
        // The read position comes from lseek; a read that starts inside the range fails like a bad
        // sector.
        if (at >= gFile.failAt && at < gFile.failUntil) {
            errno = EIO;
            return -1;
        }
        // For example, with failAt 1500, a 1024-byte read at 1024 shrinks to 476 bytes, so the
        // following read starts at 1500 and fails.
        if (at >= 0 && at<gFile.failAt&& static_cast<off_t>(size)> gFile.failAt - at) {
            size = static_cast<std::size_t>(gFile.failAt - at);
        }
    }
    const ssize_t got = __real_read(descriptor, into, size);
    // This uses the status taken before the read and counts only the bytes actually returned.
    if (known && got > 0 && gCounting.load() && IsFile(status, gCountedDevice, gCountedInode)) {
        gCounted += static_cast<std::uint64_t>(got);
    }
    return got;
}

namespace orvane::testing
{

ReadFailure::ReadFailure(const std::filesystem::path& path, std::size_t failAt,
                         std::size_t failUntil)
{
    struct stat status {
    };
    if (::stat(path.c_str(), &status) == 0) {
        // The clamp keeps the default size_t maximum from turning negative as an off_t.
        const auto until =
            static_cast<off_t>(std::min<std::size_t>(failUntil, std::numeric_limits<off_t>::max()));
        gFile = {status.st_dev, status.st_ino, static_cast<off_t>(failAt), until};
        gActive = true;
    }
}

ReadFailure::~ReadFailure()
{
    gActive = false;
}

BytesRead::BytesRead(const std::filesystem::path& path)
{
    struct stat status {
    };
    if (::stat(path.c_str(), &status) == 0) {
        gCountedDevice = status.st_dev;
        gCountedInode = status.st_ino;
        gCounted = 0;
        gCounting = true;
    }
}

BytesRead::~BytesRead()
{
    gCounting = false;
}

std::uint64_t BytesRead::Count() const
{
    return gCounted.load();
}

} // namespace orvane::testing

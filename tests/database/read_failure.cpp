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

} // namespace

// Every read() of the test program and of the libraries linked into it statically comes here.
extern "C" ssize_t __wrap_read(int descriptor, void* into, std::size_t size)
{
    struct stat status {
    };
    if (gActive.load() && ::fstat(descriptor, &status) == 0 && status.st_dev == gFile.device &&
        status.st_ino == gFile.inode) {
        const off_t at = ::lseek(descriptor, 0, SEEK_CUR);
        if (at >= gFile.failAt && at < gFile.failUntil) {
            errno = EIO;
            return -1;
        }
        if (at >= 0 && at<gFile.failAt&& static_cast<off_t>(size)> gFile.failAt - at) {
            size = static_cast<std::size_t>(gFile.failAt - at);
        }
    }
    return __real_read(descriptor, into, size);
}

namespace orvane::testing
{

ReadFailure::ReadFailure(const std::filesystem::path& path, std::size_t failAt,
                         std::size_t failUntil)
{
    struct stat status {
    };
    if (::stat(path.c_str(), &status) == 0) {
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

} // namespace orvane::testing

#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::testing
{

// While it lives, records the calls of the process that decide what a power failure leaves on
// the disk, in the order they are made: "sync PATH" for fsync(), "link FROM TO" for linkat() and
// "rename FROM TO" for renameat2(), each path the one its descriptor and name stand for, relative
// to `root`. It works on the calls of the test program and of the libraries linked into it
// statically (the program is linked with the three wrapped); the calls themselves are made as
// they were asked.
class SyncCallLog final
{
public:
    explicit SyncCallLog(const std::filesystem::path& root);
    ~SyncCallLog();
    SyncCallLog(const SyncCallLog&) = delete;
    SyncCallLog& operator=(const SyncCallLog&) = delete;

    std::vector<std::string> Calls() const;
    // From now on each fsync() fails with `error` (0: each is made again), as on a file system
    // that cannot flush.
    void FailSyncs(int error);
};

} // namespace orvane::testing

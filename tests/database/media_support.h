#pragma once

// What the tests of db/ on real media share: a listing of the files a load must leave alone,
// mounts that make media read-only or full, and the peak memory of the process.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orvane::testing
{

// Every entry under `root` but the scratch file: kind, and for a file its size and content hash.
std::map<std::string, std::string> ListingWithoutScratch(const std::filesystem::path& root);

// Mounts made by one test, undone (lazily, so a busy one goes too) when the guard goes. The test
// program works in a mount namespace of its own where the system allows it, so its mounts are
// seen by nobody else and go with it even when it stops early.
class Mounts final
{
public:
    Mounts() = default;
    ~Mounts();
    Mounts(const Mounts&) = delete;
    Mounts& operator=(const Mounts&) = delete;

    // Makes the file or folder at `path` read-only media (a read-only bind mount of itself).
    // False, with the reason in `why`, when the system does not let this program mount.
    bool MakeReadOnly(const std::filesystem::path& path, std::string& why);
    // Mounts an empty memory file system of `bytes` at the folder `path`.
    bool MountTmpfs(const std::filesystem::path& path, std::size_t bytes, std::string& why);

private:
    std::vector<std::filesystem::path> mounted_;
};

// Resident memory of the process in KiB: now, and the peak since the last ResetPeakMemory.
long ResidentKiB();
long PeakResidentKiB();
void ResetPeakMemory();

} // namespace orvane::testing

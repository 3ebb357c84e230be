#pragma once

// What the tests of db/ on real media share: a listing of the files a load must leave alone,
// mounts that make media read-only or full, folders whose entries stay (append-only), and the
// peak memory of the process.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orvane::testing
{

// Every entry under `root` but the scratch file: kind, and for a file its size and content hash.
std::map<std::string, std::string> ListingWithoutScratch(const std::filesystem::path& root);

// The states of media one test makes, undone when the guard goes: mounts (lazily, so a busy one
// goes too) and append-only flags. The test program works in a mount namespace of its own where
// the system allows it, so its mounts are seen by nobody else and go with it even when it stops
// early.
class MediaStates final
{
public:
    MediaStates() = default;
    ~MediaStates();
    MediaStates(const MediaStates&) = delete;
    MediaStates& operator=(const MediaStates&) = delete;

    // Makes the file or folder at `path` read-only media (a read-only bind mount of itself).
    // False, with the reason in `why`, when the system does not let this program mount.
    bool MakeReadOnly(const std::filesystem::path& path, std::string& why);
    // Mounts an empty memory file system of `bytes` at the folder `path`.
    bool MountTmpfs(const std::filesystem::path& path, std::size_t bytes, std::string& why);
    // Sets the append-only flag of the folder at `path` (what chattr +a sets): files can be made
    // in it, but none renamed or removed. Cleared when the guard goes, so the folder can be
    // removed. False, with the reason in `why`, where the file system has no such flag or this
    // program may not set it.
    bool MakeAppendOnly(const std::filesystem::path& path, std::string& why);
    // Has the system report the folder at `path` append-only to this program (in the attributes
    // statx gives) without setting the flag, so that what a load does then is seen on any file
    // system.
    void ReportAppendOnly(const std::filesystem::path& path);

private:
    std::vector<std::filesystem::path> mounted_;
    std::vector<std::filesystem::path> appendOnly_;
    bool reported_ = false;
};

// Resident memory of the process in KiB: now, and the peak since the last ResetPeakMemory.
long ResidentKiB();
long PeakResidentKiB();
void ResetPeakMemory();

} // namespace orvane::testing

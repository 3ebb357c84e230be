#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane::database
{

// The path of a file of the database folder, `root`/db/`name`. The name comes from an index
// line, so it must be a plain file name: an empty name, an absolute one, or one holding '/',
// '\' or ".." is refused. The files come from a case-insensitive file system: when no file has
// the exact name, one whose name differs only in letter case is used.
std::optional<std::filesystem::path> ResolveDataFile(const std::filesystem::path& root,
                                                     std::string_view name);

// Opens a file for binary reading. Only a regular file opens: a directory, a named pipe or a
// device gives nullptr, since reading one would fail or wait for ever, and so does a symbolic
// link, which could lead out of the database folder.
std::FILE* OpenForReading(const std::filesystem::path& path);

// Opens a file for binary writing from its start, creating it when it is missing. An existing
// file is written over, not truncated: the caller cuts it to its new length when done. Where
// something other than a regular file stands at `path` (a symbolic link included), nothing is
// opened and the result is nullptr.
std::FILE* CreateForWriting(const std::filesystem::path& path);

// Closes the file it holds when it goes.
class ScopedFile final
{
public:
    explicit ScopedFile(std::FILE* file = nullptr) : file_(file) {}
    ~ScopedFile() { Close(); }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    std::FILE* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }
    void Reset(std::FILE* file)
    {
        Close();
        file_ = file;
    }
    // False when the stream reports a failure as it closes (a write that did not reach the disk).
    bool Close()
    {
        const bool ok = file_ == nullptr || std::fclose(file_) == 0;
        file_ = nullptr;
        return ok;
    }

private:
    std::FILE* file_;
};

} // namespace orvane::database

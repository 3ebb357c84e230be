#pragma once

#include "collections.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::database
{

// The last part of a path of the collections table ("db/ibm_a-k.map" gives "ibm_a-k.map"): the
// file's name in the database folder.
constexpr std::string_view FileNameOf(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

// The scratch file's name in the database folder: the end of its path's literal, so it ends in
// NUL as the system calls want.
inline constexpr std::string_view kScratchName = FileNameOf(kScratchPath);

// An open file descriptor, closed when it goes.
class FileHandle final
{
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) : descriptor_(descriptor) {}
    ~FileHandle() { Close(); }
    FileHandle(FileHandle&& other) noexcept : descriptor_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            descriptor_ = other.Release();
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }
    int Release()
    {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }
    void Close();

private:
    int descriptor_ = -1;
};

// Opens a file for reading: only a regular file opens. A symbolic link is followed, as a database
// kept as links (to another disk, a mounted disc image, a shared folder) is read through them. A
// directory, a named pipe or a device gives no handle (reading one would fail or wait for ever; a
// named pipe is refused at once, without waiting for a writer). What is checked is the file
// opened, so nothing renamed in meanwhile is read.
FileHandle OpenForReading(const std::filesystem::path& path);

// Whether two names of the database folder differ at most in the letter case of A to Z, as the
// names of media that ignore letter case do ("IBM_A-K.MAP" and "ibm_a-k.map").
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The name of an entry of the open folder `folder` that stands for `name`. Databases come from
// media whose names ignore letter case (a copy of a disc often reads "DB/IBM_A-K.MAP"): when no
// entry has the exact name, the first, in byte order, of those that differ from it only in the
// letter case of A to Z is taken; the exact name wins over them. When none matches, `name` itself.
std::string EntryNameIgnoringCase(int folder, std::string_view name);

// The database folder of `root` (the folder that holds db/): `root`/db, or the entry of `root`
// whose name is "db" in another letter case. `root`/db when there is none.
std::filesystem::path DatabaseDirOf(const std::filesystem::path& root);

// The system's words for an error number ("No such file or directory").
std::string SystemReason(int error);

// Sixteen hexadecimal digits from the system's random source: the part of a new file's or folder's
// name that no one can foresee, so that nothing planted under that name stands in the way. Fewer
// digits where the system gives no random bytes.
std::string RandomNamePart();

// Reads up to `size` bytes at byte `offset` of an open file, going on after short reads; fewer
// only at the file's end. Nothing when the file reports a failure.
std::optional<std::size_t> ReadAt(int descriptor, char* into, std::size_t size,
                                  std::int64_t offset);

// A handle on the database folder of `root` (DatabaseDirOf). Every file of the database is opened
// once, by its name in this folder, relative to the handle, so that renaming the folder's entries
// during an operation cannot lead it to another file.
class DatabaseFolder final
{
public:
    explicit DatabaseFolder(const std::filesystem::path& root);

    explicit operator bool() const { return static_cast<bool>(folder_); }
    int get() const { return folder_.get(); }

    // Opens a file of the folder for reading, as OpenForReading does, by its name in any letter
    // case (EntryNameIgnoringCase).
    FileHandle OpenForReading(std::string_view name) const;

    // The name in the folder of the data file an index line names. The name must be a plain file
    // name: an empty name, or one holding '/', '\', ".." or NUL is refused. The files come from a
    // case-insensitive file system: when no file has the exact name, one whose name differs only
    // in letter case is used (EntryNameIgnoringCase).
    std::optional<std::string> DataFileName(std::string_view name) const;

private:
    FileHandle folder_;
};

// Closes the stream it holds when it goes.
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

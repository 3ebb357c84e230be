/*
 * Opens database files for reading so that only regular files give a handle, and finds names in
 * the database folder the way media that ignore letter case store them. DatabaseDirOf looks up the
 * folder's entry in its root, and DatabaseFolder keeps a handle on that folder. Its methods check
 * that a name is plain, resolve it with EntryNameIgnoringCase, then open it relative to that
 * handle. ReadAt, SystemReason and RandomNamePart serve reading at an offset, error words and
 * unforeseeable names.
 */
#include "database_files.h"

#include "collections.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orvane::database
{
namespace
{

// Opened through a symbolic link, without waiting on a named pipe, and not handed to programs
// the process starts.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

// Any ".." anywhere is refused, so "a..b" is refused as well as "..".
bool IsPlainFileName(std::string_view name)
{
    // The explicit length 3 keeps the NUL in the set; the literal alone would end the set before
    // it.
    return !name.empty() &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

// Keeps the handle only when it is a regular file.
FileHandle OnlyRegular(int descriptor)
{
    FileHandle file(descriptor);
    struct stat status {
    };
    // The check runs on the descriptor actually opened, not on the path; a handle that fails it is
    // closed, so the caller gets an empty one.
    if (file && (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))) {
        file.Close();
    }
    return file;
}

} // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    // Only A to Z are folded: 'A' (65) plus 32 gives 'a' (97); every other byte is compared as it
    // stands.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

void FileHandle::Close()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        // Setting -1 makes a later Close, such as the destructor's, do nothing.
        descriptor_ = -1;
    }
}

FileHandle OpenForReading(const std::filesystem::path& path)
{
    return OnlyRegular(::open(path.c_str(), kReadFlags));
}

std::optional<std::size_t> ReadAt(int descriptor, char* into, std::size_t size, std::int64_t offset)
{
    std::size_t got = 0;
    while (got < size) {
        // Each pass asks only for what is still missing, at offset plus got, so a short read goes
        // on where it stopped; a 0 return ends the loop early at the file's end.
        const ssize_t part = ::pread(descriptor, into + got, size - got,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part < 0) {
            return std::nullopt;
        }
        if (part == 0) {
            break;
        }
        got += static_cast<std::size_t>(part);
    }
    return got;
}

// A handle on a folder only names files in it, so it needs no right to list the folder: a
// folder that can be entered but not listed (mode 0711, as shared home folders are) opens.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

std::string EntryNameIgnoringCase(int folder, std::string_view name)
{
    std::string exact(name);
    struct stat status {
    };
    // Any result but "no such entry", failures included, keeps the exact name, so the folder is
    // listed only when that name is absent.
    if (::fstatat(folder, exact.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        return exact;
    }
    // The listing reads its own handle on the folder, so this one keeps its place.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (listing == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return exact;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        // The smallest match in byte order wins, whatever the listing order: "DB" beats "Db"
        // because 'B' (66) sorts before 'b' (98).
        if (SameNameIgnoringCase(entry->d_name, name) && (!found || *found > entry->d_name)) {
            found = entry->d_name;
        }
    }
    ::closedir(listing);
    return found ? *found : exact;
}

std::filesystem::path DatabaseDirOf(const std::filesystem::path& root)
{
    // An empty root is opened as ".", yet the path returned stays relative, root joined with the
    // entry's name.
    const std::filesystem::path folder = root.empty() ? std::filesystem::path(".") : root;
    const FileHandle handle(::open(folder.c_str(), kFolderFlags));
    if (!handle) {
        return root / kDatabaseDir;
    }
    return root / EntryNameIgnoringCase(handle.get(), kDatabaseDir);
}

DatabaseFolder::DatabaseFolder(const std::filesystem::path& root)
    : folder_(::open(DatabaseDirOf(root).c_str(), kFolderFlags))
{
}

FileHandle DatabaseFolder::OpenForReading(std::string_view name) const
{
    if (!folder_ || !IsPlainFileName(name)) {
        return {};
    }
    const std::string entry = EntryNameIgnoringCase(folder_.get(), name);
    return OnlyRegular(::openat(folder_.get(), entry.c_str(), kReadFlags));
}

std::optional<std::string> DatabaseFolder::DataFileName(std::string_view name) const
{
    if (!folder_ || !IsPlainFileName(name)) {
        return std::nullopt;
    }
    return EntryNameIgnoringCase(folder_.get(), name);
}

std::string SystemReason(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

std::string RandomNamePart()
{
    std::array<unsigned char, 8> random{};
    std::size_t got = 0;
    while (got < random.size()) {
        const ssize_t put = ::getrandom(random.data() + got, random.size() - got, 0);
        // EINTR asks again; any other failure stops early, and only the bytes got become digits,
        // two per byte.
        if (put < 0 && errno != EINTR) {
            break;
        }
        got += put > 0 ? static_cast<std::size_t>(put) : 0;
    }
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string part;
    for (std::size_t i = 0; i < got; ++i) {
        // High half first: the byte 0xA3 gives "a3".
        part += kDigits[random[i] >> 4U];
        part += kDigits[random[i] & 15U];
    }
    return part;
}

} // namespace orvane::database

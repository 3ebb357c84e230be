/*
 * Works on folders through open descriptors: lists their entry names, tells subfolders from other
 * entries without following links, removes the entries that are not folders, and renames without
 * replacing. RemoveFilesOf builds on EntriesOf and IsFolder; RenameWithoutReplacing falls back to
 * a lookup and a plain rename when RenameFlagsUnsupported accepts the first refusal's errno.
 */
#include "folder_entries.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::tools
{

std::vector<std::string> EntriesOf(int folder)
{
    std::vector<std::string> names;
    // Opens a second descriptor on the folder, because closedir closes the one fdopendir took, and
    // the caller's handle must stay open.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return names;
    }
    DIR* const entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(entries);
    return names;
}

bool IsFolder(int folder, const std::string& name)
{
    struct stat status {
    };
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

bool RemoveFilesOf(int folder)
{
    bool all = true;
    for (const std::string& name : EntriesOf(folder)) {
        // A subfolder is never unlinked; it counts as an entry that stays, so the result is false.
        if (IsFolder(folder, name) || ::unlinkat(folder, name.c_str(), 0) != 0) {
            all = false;
        }
    }
    return all;
}

bool RenameFlagsUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP; // ENOTSUP is EOPNOTSUPP here
}

bool RenameWithoutReplacing(int fromFolder, const std::string& from, int toFolder,
                            const std::string& to)
{
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (!RenameFlagsUnsupported(errno)) {
        return false;
    }
    struct stat status {
    };
    // An existing target is reported with EEXIST, as the flagged rename would have.
    if (::fstatat(toFolder, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    // Only ENOENT from the lookup means the name is free; any other lookup error returns false
    // with that errno.
    return errno == ENOENT && ::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0;
}

} // namespace orvane::tools

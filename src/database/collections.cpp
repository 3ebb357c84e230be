/*
 * Checks at start-up that the database folder opens and that each collection's index and data file
 * opens for reading through it, giving the first failure's reason from errno.
 */
#include "collections.h"

#include "database_files.h"

#include <array>
#include <cerrno>

namespace orvane::database
{

bool CheckDatabaseFiles(const std::filesystem::path& root, std::string* failure)
{
    const std::array<std::string_view, 4> paths{kCollections[0].indexPath, kCollections[0].dataPath,
                                                kCollections[1].indexPath,
                                                kCollections[1].dataPath};
    const DatabaseFolder folder(root);
    if (!folder) {
        if (failure != nullptr) {
            *failure = std::string(kDatabaseDir) + ": " + SystemReason(errno);
        }
        return false;
    }
    // Each handle is held in the array so that every file stays open while the later ones are
    // tried.
    std::array<FileHandle, 4> open;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        errno = 0; // left so when the file opens but is not a regular file
        open[i] = folder.OpenForReading(FileNameOf(paths[i]));
        if (!open[i]) {
            // With no failure string given, the result alone tells the caller.
            if (failure != nullptr) {
                *failure = std::string(paths[i]) + ": " +
                           (errno != 0 ? SystemReason(errno) : "not a regular file");
            }
            return false;
        }
    }
    return true;
}

} // namespace orvane::database

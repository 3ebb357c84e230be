#include "collections.h"

#include "database_files.h"

#include <array>

namespace orvane::database
{

bool CheckDatabaseFiles(const std::filesystem::path& root)
{
    const std::array<std::string_view, 4> paths{kCollections[0].indexPath, kCollections[0].dataPath,
                                                kCollections[1].indexPath,
                                                kCollections[1].dataPath};
    std::array<FileHandle, 4> open;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        open[i] = OpenForReading(root / paths[i]);
        if (!open[i]) {
            return false;
        }
    }
    return true;
}

} // namespace orvane::database

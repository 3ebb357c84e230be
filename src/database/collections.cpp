#include "collections.h"

#include "database_files.h"

#include <array>
#include <cstdio>

namespace orvane::database
{

bool CheckDatabaseFiles(const std::filesystem::path& root)
{
    const std::array<std::string_view, 4> paths{kCollections[0].indexPath, kCollections[0].dataPath,
                                                kCollections[1].indexPath,
                                                kCollections[1].dataPath};
    std::array<std::FILE*, 4> open{};
    bool ok = true;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        open[i] = OpenForReading(root / paths[i]);
        if (open[i] == nullptr) {
            ok = false;
            break;
        }
    }
    for (std::FILE* file : open) {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    return ok;
}

} // namespace orvane::database

/*
 * Opens a collection's index for the tools and returns the path it was looked for under. When the
 * database folder exists, the file name is matched in any letter case, so a failure message names
 * the file actually tried.
 */
#include "database_index.h"

#include "database/database_files.h"
#include "source_layout.h"
#include "utf8_text.h"

namespace orvane::tools
{

std::filesystem::path OpenIndex(const std::filesystem::path& root, database::CollectionId id,
                                database::IndexLineReader& index, std::string& failure)
{
    const database::DatabaseFolder folder(root);
    const std::string_view name = database::FileNameOf(database::CollectionFor(id).indexPath);
    std::filesystem::path path =
        database::DatabaseDirOf(root) /
        (folder ? database::EntryNameIgnoringCase(folder.get(), name) : std::string(name));
    if (!index.Open(folder, name)) {
        failure = "cannot read " + QuotedPath(path) + ": " + ReadFailureReason(path);
    }
    return path;
}

} // namespace orvane::tools

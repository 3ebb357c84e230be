#pragma once

#include "database/collections.h"
#include "database/index_reader.h"

#include <filesystem>
#include <string>

namespace orvane::tools
{

// Opens the index of collection `id` in the database folder of `root` (the folder that holds db/)
// as the program finds it: the folder and the file in any letter case, an exact name winning
// (database::DatabaseFolder), so that every command reads the database the program reads.
// Returns the index's path as found, for messages. When the index does not open, `failure` names
// it with the system's reason (cannot read "DB/IBM_A-K.MAP": Permission denied).
std::filesystem::path OpenIndex(const std::filesystem::path& root, database::CollectionId id,
                                database::IndexLineReader& index, std::string& failure);

} // namespace orvane::tools

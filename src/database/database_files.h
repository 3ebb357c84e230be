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

// Opens a file for binary reading; a directory is not a file and gives nullptr.
std::FILE* OpenForReading(const std::filesystem::path& path);

} // namespace orvane::database

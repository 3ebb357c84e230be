#pragma once

// What the tests of pack share: listings of a folder, and a folder of the user's own inside db/
// that every pack must keep there.
#include "source_layout.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace orvane::tools
{

// Every regular file of a folder with its bytes (folders in it are left out).
inline std::map<std::string, std::string> FilesIn(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            std::string bytes;
            ReadFileBytes(entry.path(), bytes);
            files[entry.path().filename().string()] = bytes;
        }
    }
    return files;
}

// The entries of a folder, by name.
inline std::set<std::string> NamesIn(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A folder of the user's own in db/ (notes/ with a file in it), as a pack must leave it.
inline constexpr std::string_view kOwnFolder = "notes";
inline constexpr std::string_view kOwnNote = "Found the key behind the waterfall.\n";

inline void WriteOwnFolder(const std::filesystem::path& db)
{
    std::filesystem::create_directory(db / kOwnFolder);
    WriteFileBytes(db / kOwnFolder / "key.txt", kOwnNote);
}

// True when db/ holds the user's folder with its file as written.
inline bool HoldsOwnFolder(const std::filesystem::path& db)
{
    std::string bytes;
    return ReadFileBytes(db / kOwnFolder / "key.txt", bytes) && bytes == kOwnNote;
}

} // namespace orvane::tools

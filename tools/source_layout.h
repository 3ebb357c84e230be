#pragma once

#include "database/collections.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::tools
{

// One solve as its keeper writes it: the title exactly as the index shows it, and the plain text.
struct SourceSolve {
    std::string title;
    std::string text;
};

// The solves of both collections, each in index order.
struct SourceDatabase {
    std::array<std::vector<SourceSolve>, 2> collections;

    std::vector<SourceSolve>& Solves(database::CollectionId id)
    {
        return collections[static_cast<std::size_t>(id) - 1];
    }
    const std::vector<SourceSolve>& Solves(database::CollectionId id) const
    {
        return collections[static_cast<std::size_t>(id) - 1];
    }
};

// What a command found worth telling: refusals and failures, and warnings that do not stop it.
struct Diagnostics {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // How the messages name titles: false, as the user types them, in UTF-8 (the database's
    // Windows-1252 converted); true (--bytes), by their bytes, escaped.
    bool titlesAsBytes = false;
};

// The source layout, one folder per collection named after its index file (ibm_a-k, ibm_l-z):
//   titles.txt  every title followed by LF, or CR LF, in index order; the bytes between two line
//               ends are the title as they stand (an empty line is an empty title; a CR anywhere
//               else stays in the title, which pack then refuses)
//   0001.txt    the text of the first title, bytes unchanged; 0002.txt the second, and so on
inline constexpr std::string_view kManifestName = "titles.txt";

// The folder of a collection inside a source folder.
std::string CollectionFolderName(database::CollectionId id);

// The name of the text file of the entry at `position` (from 1): 0001.txt, ..., 10000.txt.
std::string TextFileName(std::size_t position);

// The titles of a manifest: each LF ends a title, and a CR right before the LF goes with it; bytes
// after the last LF make one more title.
std::vector<std::string> SplitManifest(std::string_view manifest);

// Reads both collections of a source folder. A missing folder, manifest or text file is an error.
bool ReadSourceLayout(const std::filesystem::path& dir, SourceDatabase& source,
                      Diagnostics& diagnostics);

// Writes both collections as a source folder. Unless `overwrite`, the folder must be new or empty.
bool WriteSourceLayout(const SourceDatabase& source, const std::filesystem::path& dir,
                       bool overwrite, Diagnostics& diagnostics);

// A title or text quoted for a message: control bytes, backslash and bytes above 126 escaped.
std::string Quoted(std::string_view bytes);

// The system's words for why `path` cannot be read ("No such file or directory", "Permission
// denied"), or "not a regular file".
std::string ReadFailureReason(const std::filesystem::path& path);

// Whole files as bytes.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

} // namespace orvane::tools

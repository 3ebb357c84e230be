#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::database
{

// The two collections of the database: 1 holds the titles A to K, 2 the titles L to Z.
enum class CollectionId : int { AtoK = 1, LtoZ = 2 };

// One row of the collections table: where a collection's files are and how it is shown.
struct Collection {
    CollectionId id;
    std::string_view indexPath; // relative to the folder that holds db/
    std::string_view dataPath;  // the data file checked at start-up
    bool sorted;                // catalogue kept sorted by the list, or in file order
    int progressScale;          // lines that bring the start-up bar to just below 100
    std::string_view tabCaption;
    std::string_view tabToolTip;
};

inline constexpr std::array<Collection, 2> kCollections{{
    {CollectionId::AtoK, "db/ibm_a-k.map", "db/ibm_a-k.db", true, 319,
     "IBM - &A Through K Collection", "View solves A-K"},
    {CollectionId::LtoZ, "db/ibm_l-z.map", "db/ibm_l-z.db", false, 403,
     "IBM - &L Through Z Collection", "View Solves L-Z"},
}};

// Where a collection stands in kCollections: 0 for A to K, 1 for L to Z.
constexpr std::size_t CollectionIndex(CollectionId id)
{
    return id == CollectionId::AtoK ? 0 : 1;
}

constexpr const Collection& CollectionFor(CollectionId id)
{
    return kCollections[CollectionIndex(id)];
}

inline constexpr std::string_view kDatabaseDir = "db";
// Written and read back for every solve loaded, and left in place.
inline constexpr std::string_view kScratchPath = "db/velm.~m_";

// Shown when CheckDatabaseFiles fails; the program then ends.
inline constexpr std::string_view kMissingFilesMessage =
    "Can't find required library files!"
    "\r\r\n"
    "  Make sure that you are in the correct directory (eg. C:\\OV97)"
    "\r\n"
    "  Also, make sure that the required OV97 files exist (in the subdirectory DB)";

// Opens the four database files for reading in table order (index, then data, per collection),
// keeping each open until all are, then closes them. The first one that cannot be opened ends
// the check with false; later files are not tried. Only openability is checked: an empty file
// passes. `root` is the folder that holds db/ (the current directory by default). On false,
// `failure`, when given, names the file and gives the system's reason, for a log.
bool CheckDatabaseFiles(const std::filesystem::path& root = {}, std::string* failure = nullptr);

} // namespace orvane::database

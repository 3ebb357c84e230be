#pragma once

#include "database/collections.h"

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace orvane::tools
{

// Exit codes of orvane-db.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // refused or failed; for show: title not found
inline constexpr int kExitErrorNote = 2; // show: the solve came with the loader's error note
inline constexpr int kExitUsage = 64;    // told in one line that ends in kSeeHelp

// How a wrong command line ends its one line, quoted as the program's own command line does.
inline constexpr std::string_view kSeeHelp = "; see 'orvane-db --help'";

// The help text of orvane-db.
std::string DbToolUsage();

// Whether the index of each of `collections` in `root`/db opens. When one does not, names it on
// `err` with the system's reason ("No such file or directory"), so that a missing database is told
// as such rather than as a title or a text it does not hold.
bool IndexesOpen(const std::filesystem::path& root,
                 std::span<const database::CollectionId> collections, std::ostream& err);

// Runs one orvane-db command line (without the program name). Relative paths, and the database
// that show reads, are taken from `workDir` (the current directory when empty).
int RunDbTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
              const std::filesystem::path& workDir = {});

} // namespace orvane::tools

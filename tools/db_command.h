#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace orvane::tools
{

// Exit codes of orvane-db.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // refused or failed; for show: title not found
inline constexpr int kExitErrorNote = 2; // show: the solve came with the loader's error note
inline constexpr int kExitUsage = 64;

// The help text of orvane-db.
std::string DbToolUsage();

// Runs one orvane-db command line (without the program name). Relative paths, and the database
// that show reads, are taken from `workDir` (the current directory when empty).
int RunDbTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
              const std::filesystem::path& workDir = {});

} // namespace orvane::tools

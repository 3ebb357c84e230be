#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace orvane::tools
{

// orvane-db grep TEXT [--match-case] [--count | --titles] [--collection N] [--root DIR] [--bytes]:
// searches the text of every solve as the viewer shows it and prints the lines that hold TEXT.
// `args` starts with the command's name. Returns the exit status: 0 found, 1 nothing found or an
// index that does not open, 2 a solve (or an index) could not be read whole, 64 a wrong command
// line.
int RunGrep(std::span<const std::string> args, std::ostream& out, std::ostream& err,
            const std::filesystem::path& workDir);

} // namespace orvane::tools

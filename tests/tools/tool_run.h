#pragma once

#include "db_command.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::tools
{

// What a run of orvane-db gave: its exit status and what it wrote to its two streams.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs an orvane-db command line (without the program's name) in this process, in `workDir`.
inline ToolRun RunInProcess(const std::filesystem::path& workDir,
                            const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.exitCode = RunDbTool(args, out, err, workDir);
    run.out = out.str();
    run.err = err.str();
    return run;
}

} // namespace orvane::tools

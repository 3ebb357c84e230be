#pragma once

// What the programs the start-up benchmarks run report of themselves.

#include <cstdlib>
#include <fstream>
#include <string>

namespace orvane::bench
{

// The most memory this process has held at once, resident, in megabytes (MiB).
inline double OwnPeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0; // given in kB
        }
    }
    return 0.0;
}

} // namespace orvane::bench

#include "platform/single_instance.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace orvane::platform
{

namespace
{

std::function<void(int)>& EndProgramHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

// Ending the program leaves the event loop, the windows and every pending event behind; only
// what has been written to the standard streams is kept.
[[noreturn]] void EndAtOnce(int exitStatus)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(exitStatus);
}

} // namespace

void EndProgram(int exitStatus)
{
    if (const std::function<void(int)>& handler = EndProgramHandler()) {
        handler(exitStatus);
    } else {
        EndAtOnce(exitStatus);
    }
}

void SetEndProgramHandler(std::function<void(int)> handler)
{
    EndProgramHandler() = std::move(handler);
}

} // namespace orvane::platform

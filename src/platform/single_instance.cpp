#include "platform/single_instance.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace orvane::platform
{

namespace
{

using UnloadFunction = void (*)();

std::vector<UnloadFunction>& LoadedWindows()
{
    static std::vector<UnloadFunction> loaded;
    return loaded;
}

std::function<void(int)>& EndProgramHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

// Ending the program leaves the event loop, the windows and every pending event behind; only
// what has been written to the standard streams is kept (the C++ streams write through to them).
[[noreturn]] void EndAtOnce(int exitStatus)
{
    std::fflush(nullptr);
    std::_Exit(exitStatus);
}

} // namespace

void NoteLoaded(UnloadFunction unload)
{
    NoteUnloaded(unload);
    LoadedWindows().push_back(unload);
}

void NoteUnloaded(UnloadFunction unload)
{
    std::erase(LoadedWindows(), unload);
}

// Unload only hides a window and leaves its deletion to the event loop, and no window acts on
// another's being hidden, so any order would do; the last loaded goes first, so that a window
// opened from another (the find dialog from the viewer) goes before it.
void UnloadAllWindows()
{
    const std::vector<UnloadFunction> loaded = LoadedWindows();
    std::for_each(loaded.rbegin(), loaded.rend(), [](UnloadFunction unload) { unload(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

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

#pragma once

// The entries of a folder, reached through a handle on it, as a pack moves and removes them.
#include <string>
#include <vector>

namespace orvane::tools
{

// The names of a folder's entries, without "." and "..". Empty when it cannot be listed.
std::vector<std::string> EntriesOf(int folder);

// Whether the entry `name` of the folder is a folder itself (a link to one is not).
bool IsFolder(int folder, const std::string& name);

// Removes every entry of the folder that is not a folder itself. False when any stays.
bool RemoveFilesOf(int folder);

// Renames the entry `from` of the folder `fromFolder` to `to` in the folder `toFolder`, never in
// place of an entry that is there: false, with errno EEXIST, when `to` exists.
bool RenameWithoutReplacing(int fromFolder, const std::string& from, int toFolder,
                            const std::string& to);

} // namespace orvane::tools

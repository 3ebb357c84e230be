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

// Whether a rename refused with `error` was refused because the file system does not keep the
// flags asked for (an exchange of two names, a rename that must not replace), as file systems in
// user space and network file systems answer, rather than for a reason that a plain rename would
// meet too.
bool RenameFlagsUnsupported(int error);

// Renames the entry `from` of the folder `fromFolder` to `to` in the folder `toFolder`, never in
// place of an entry that is there: false, with errno EEXIST, when `to` exists. Where the file
// system keeps no rename that refuses to replace, the name is looked up first and then renamed.
bool RenameWithoutReplacing(int fromFolder, const std::string& from, int toFolder,
                            const std::string& to);

} // namespace orvane::tools

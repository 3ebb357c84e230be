#include "windows/window_commands.h"

namespace orvane::windows
{

// The find dialog, the title search and the version window are not part of this build yet;
// their commands do nothing until they are.

void ShowFindDialog() {}

void OpenTitleSearch() {}

void ShowVersionInfo() {}

} // namespace orvane::windows

#pragma once

namespace orvane::windows
{

// Commands that open the program's smaller windows, run from the solve viewer and the main
// window.

// Shows the find dialog beside the solve viewer, with the focus in its search text.
void ShowFindDialog();
// Ties the find dialog, while it is shown, to the solve viewer on view, so that the window
// manager keeps it above the viewer; run again for each new viewer.
void KeepFindDialogOverViewer();
// Shows the title search window with an empty result list and the focus in its search text.
void OpenTitleSearch();
// Shows the solve text search window with the focus in its search text; its results stay.
void OpenSolveTextSearch();
// Shows the version information window with the total number of solves.
void ShowVersionInfo();

} // namespace orvane::windows

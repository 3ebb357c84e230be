#pragma once

#include <QString>
#include <chrono>

namespace orvane::platform
{

// How long printing may take, from the call to the print system's acceptance of the job, before
// it counts as failed: 30 seconds, unless a test has set another.
inline constexpr std::chrono::milliseconds kPrintDeadline{30000};
std::chrono::milliseconds PrintDeadline();
void SetPrintDeadline(std::chrono::milliseconds deadline);

// The failure number of a print that the print system did not finish within the deadline.
inline constexpr int kPrintTimedOut = 0x0502; // the print service is unavailable

// Prints `text` followed by a line end on the system's default printer, without a dialog.
// Returns 0 once the print system has accepted the job, or the print system's error number (no
// default printer, a printer that rejects jobs, a document that could not be made), or
// kPrintTimedOut when it has not answered within PrintDeadline().
//
// The talk with the print system runs on a thread of its own. Until it ends the caller waits in
// an event loop that paints the windows and runs timers but holds back the user's input (keys,
// clicks, close requests), which is delivered once the call has returned: so the windows stay
// painted, and for the caller the call still runs to its end before anything else the user does.
int PrintText(const QString& text, const QString& jobTitle);

} // namespace orvane::platform

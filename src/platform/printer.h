#pragma once

#include <QString>

namespace orvane::platform
{

// Prints `text` followed by a line end on the system's default printer, without a dialog.
// Returns 0 once the print system has accepted the job, or the print system's error number (no
// default printer, a printer that rejects jobs, a document that could not be made).
int PrintText(const QString& text, const QString& jobTitle);

} // namespace orvane::platform

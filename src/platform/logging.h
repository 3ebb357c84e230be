#pragma once

#include <QLoggingCategory>

namespace orvane::platform
{

// What went wrong where the user is only shown a message box or a note: the error number, the
// file, the system's reason; and what a search of every solve found. The categories are quiet
// unless asked for, for example with QT_LOGGING_RULES="orvane.*.debug=true"; every message goes
// out at the debug level.

// orvane.printing: a print the print system did not take, and why.
Q_DECLARE_LOGGING_CATEGORY(PrintingLog)
// orvane.loading: database files missing at the start, an index or a solve that could not be
// read whole.
Q_DECLARE_LOGGING_CATEGORY(LoadingLog)
// orvane.searching: each search of every solve's text as its results are shown: the matches, the
// solves that hold them and those that could not be read whole.
Q_DECLARE_LOGGING_CATEGORY(SearchingLog)

} // namespace orvane::platform

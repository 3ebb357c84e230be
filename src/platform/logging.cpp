#include "platform/logging.h"

namespace orvane::platform
{

// Messages below a warning are off by default, and the categories send nothing above debug.
Q_LOGGING_CATEGORY(PrintingLog, "orvane.printing", QtWarningMsg)
Q_LOGGING_CATEGORY(LoadingLog, "orvane.loading", QtWarningMsg)
Q_LOGGING_CATEGORY(SearchingLog, "orvane.searching", QtWarningMsg)

} // namespace orvane::platform

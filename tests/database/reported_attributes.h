#pragma once

#include <filesystem>

namespace orvane::testing
{

// From ReportAppendOnly on, until StopReporting, statx tells this program that the file or folder
// at `path` is append-only, as the file system does for one whose flag is set (chattr +a), while
// nothing about it changes. It works on the process's statx() calls (the test program is linked
// with statx() wrapped), whichever descriptor or name they give for it.
void ReportAppendOnly(const std::filesystem::path& path);
void StopReporting();

} // namespace orvane::testing

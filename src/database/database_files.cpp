#include "database_files.h"

#include "collections.h"

#include <algorithm>
#include <system_error>

namespace orvane::database
{
namespace
{

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

} // namespace

std::optional<std::filesystem::path> ResolveDataFile(const std::filesystem::path& root,
                                                     std::string_view name)
{
    if (!IsPlainFileName(name) || name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::filesystem::path dir = root / kDatabaseDir;
    std::filesystem::path exact = dir / std::filesystem::path(std::string(name));
    std::error_code error;
    if (std::filesystem::exists(exact, error)) {
        return exact;
    }
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (SameIgnoringCase(candidate, name)) {
            return it->path();
        }
    }
    return exact;
}

std::FILE* OpenForReading(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        return nullptr;
    }
    return std::fopen(path.c_str(), "rb");
}

std::FILE* CreateForWriting(const std::filesystem::path& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return nullptr;
    }
    // Written over from its start rather than truncated: a file cut to nothing and written again
    // is flushed when it is closed, and the next truncation would wait for that write to end.
    if (std::FILE* file = std::fopen(path.c_str(), "r+b")) {
        return file;
    }
    return std::fopen(path.c_str(), "wb");
}

} // namespace orvane::database

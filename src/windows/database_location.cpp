#include "windows/database_location.h"

#include "database/collections.h"
#include "database/database_files.h"

#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace orvane::windows
{
namespace
{

namespace fs = std::filesystem;

// The program's folder in a data folder of the XDG base directories.
constexpr std::string_view kDataFolderName = "orvane";

DatabaseLookup& Remembered()
{
    static DatabaseLookup lookup;
    return lookup;
}

fs::path Absolute(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error).lexically_normal();
    if (!absolute.has_filename() && absolute.has_parent_path() &&
        absolute != absolute.root_path()) {
        absolute = absolute.parent_path(); // "games/db/" names games/db
    }
    return absolute;
}

bool IsFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool NamedDb(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name.size() == database::kDatabaseDir.size() &&
           std::equal(name.begin(), name.end(), database::kDatabaseDir.begin(),
                      [](char a, char b) { return (a | 0x20) == b; });
}

// Adds `dbDir` to the folders looked at; true when it exists, and the program then enters the
// folder that holds it.
bool Try(DatabaseLookup& lookup, const fs::path& dbDir)
{
    lookup.tried.push_back(Absolute(dbDir));
    lookup.found = IsFolder(dbDir);
    if (lookup.found) {
        lookup.root = lookup.tried.back().parent_path();
    }
    return lookup.found;
}

fs::path UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

} // namespace

DatabaseLookup FindDatabase(const std::string& option)
{
    DatabaseLookup lookup;
    if (!option.empty()) {
        lookup.given = true;
        struct stat status {
        };
        if (::stat(option.c_str(), &status) != 0 && errno == ENOENT) {
            lookup.error = "there is no database folder '" + option + "'";
        } else if (const int reason = errno; status.st_mode == 0) {
            // The folder may well be there, but the system cannot reach it by that path (a
            // path too long, a loop of symbolic links, no right to enter a folder on the way).
            lookup.error = "the database folder '" + option +
                           "' cannot be opened: " + database::SystemReason(reason);
        } else if (!IsFolder(option)) {
            lookup.error = "the database folder '" + option + "' is not a folder";
        } else if (const fs::path inside = database::DatabaseDirOf(option);
                   !IsFolder(inside) && NamedDb(Absolute(option))) {
            Try(lookup, option); // the database folder itself
        } else if (!Try(lookup, inside)) {
            lookup.root = Absolute(option); // the presence check fails there, as it should
        }
        return lookup;
    }
    if (Try(lookup, database::DatabaseDirOf({}))) {
        return lookup;
    }
    const fs::path user = UserDataFolder();
    if (!user.empty() && Try(lookup, database::DatabaseDirOf(user / kDataFolderName))) {
        return lookup;
    }
    for (const QString& location :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const fs::path folder = location.toStdString();
        if (folder != user && Try(lookup, database::DatabaseDirOf(folder / kDataFolderName))) {
            lookup.shared = true;
            return lookup;
        }
    }
    return lookup;
}

std::string UseDatabase(const DatabaseLookup& lookup)
{
    if (lookup.root.empty()) {
        return {};
    }
    std::error_code error;
    fs::current_path(lookup.root, error);
    if (error) {
        return "cannot enter the database folder '" + lookup.root.string() +
               "': " + error.message();
    }
    return {};
}

std::string MissingDatabaseReport(const DatabaseLookup& lookup, std::string_view failure)
{
    std::vector<fs::path> tried = lookup.tried;
    if (tried.empty()) {
        tried.push_back(Absolute(database::DatabaseDirOf({})));
    }
    // The check names the file under the folder ("db/ibm_a-k.db: ..."), or the folder itself.
    const std::string prefix = std::string(database::kDatabaseDir);
    if (failure.starts_with(prefix + "/")) {
        failure.remove_prefix(prefix.size() + 1);
    } else if (failure.starts_with(prefix + ": ")) {
        failure.remove_prefix(prefix.size() + 2);
    }
    std::string report;
    for (std::size_t i = 0; i < tried.size(); ++i) {
        const bool last = i + 1 == tried.size();
        report += "orvane: " + tried[i].string() + ": ";
        report += last && (lookup.found || lookup.tried.empty()) && !failure.empty()
                      ? std::string(failure)
                      : std::string("no such folder");
        report += '\n';
    }
    const std::string dashD = "-d DIR (the folder that holds db, or db itself)";
    if (lookup.found && lookup.given) {
        report += "orvane: " + tried.back().string() +
                  " is the database folder given with -d: put the database's four files in it, "
                  "or give another folder\n";
    } else if (lookup.found) {
        // The first folder found is used even when it holds nothing: say which and why, as the
        // folders after it were not looked at.
        const bool here = lookup.tried.size() == 1;
        report += "orvane: " + tried.back().string() +
                  " is the first database folder found, so it is the one used: put the "
                  "database's four files in it" +
                  (here ? ", start the program with " + dashD + ", or start it from another folder"
                        : ", or start the program with " + dashD) +
                  "\n";
    } else {
        const fs::path user = UserDataFolder() / kDataFolderName;
        report += "orvane: to give the program a database, start it with " + dashD +
                  ", or copy the db folder to " + user.string() + "/\n";
    }
    return report;
}

void RememberDatabase(const DatabaseLookup& lookup)
{
    Remembered() = lookup;
}

const DatabaseLookup& RememberedDatabase()
{
    return Remembered();
}

database::Staging DatabaseStaging()
{
    return Remembered().shared ? database::Staging::None : database::Staging::ScratchFile;
}

} // namespace orvane::windows

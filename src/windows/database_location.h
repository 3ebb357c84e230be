#pragma once

#include "database/solve_loader.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::windows
{

// Where the program found its database folder, and the folders it looked at on the way.
struct DatabaseLookup {
    // The database folders looked for, in order, as absolute paths; the found one is the last.
    std::vector<std::filesystem::path> tried;
    bool found = false;
    // Looked for with --database DIR.
    bool given = false;
    // Found in a data folder of the system, shared by its users: the database there is only read,
    // and no scratch file is written beside it.
    bool shared = false;
    // The folder the program enters, which holds the database folder (or, for a --database DIR
    // without one, DIR); empty: the current directory stays.
    std::filesystem::path root;
    // For a --database DIR that is no folder: one line saying so; the program then ends.
    std::string error;
};

// Looks for the database folder. With `option` (--database DIR) only DIR is looked at: DIR/db
// when DIR holds a database folder, else DIR itself when it is one (named db). Without it, the
// first of these folders that exists: db in the current directory, orvane/db in the user's data
// folder ($XDG_DATA_HOME, ~/.local/share by default), then orvane/db in each of the system's data
// folders ($XDG_DATA_DIRS, /usr/local/share and /usr/share by default). The name db is found in
// any letter case.
DatabaseLookup FindDatabase(const std::string& option);

// Makes `lookup.root` the current directory, so that the database is read from there and the
// scratch file written there. Returns an empty string when done, otherwise one line saying why
// not.
std::string UseDatabase(const DatabaseLookup& lookup);

// What standard error says when the database cannot be used: one line per folder looked at (its
// absolute path, and for the found one `failure` of the presence check: the first file that cannot
// be opened and why), then one line saying how to give the program a database: for a folder found
// but unusable, that it is the one used and why, as an empty db in the current directory hides a
// good database in the data folders.
std::string MissingDatabaseReport(const DatabaseLookup& lookup, std::string_view failure);

// The lookup the program runs with, kept for the start-up's report and for the solve loads.
void RememberDatabase(const DatabaseLookup& lookup);
const DatabaseLookup& RememberedDatabase();

// Whether a solve load stages its text in the scratch file: not in a shared folder.
database::Staging DatabaseStaging();

} // namespace orvane::windows

#pragma once

#include "database/collections.h"

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace orvane::tools
{

// Exit codes of orvane-db.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // refused or failed; for show: title not found
inline constexpr int kExitErrorNote = 2; // show: the solve came with the loader's error note
inline constexpr int kExitUsage = 64;    // told in one line that ends in kSeeHelp

// How a wrong command line ends its one line, quoted as the program's own command line does.
inline constexpr std::string_view kSeeHelp = "; see 'orvane-db --help'";

// Said, after the program's name, when the system gives a command too little memory to end.
inline constexpr std::string_view kOutOfMemory =
    "not enough memory to end the command: what was printed is not all";

// The help text of orvane-db.
std::string DbToolUsage();

// Whether the index of each of `collections` in `root`/db opens. When one does not, names it on
// `err` with the system's reason ("No such file or directory"), so that a missing database is told
// as such rather than as a title or a text it does not hold.
bool IndexesOpen(const std::filesystem::path& root,
                 std::span<const database::CollectionId> collections, std::ostream& err);

// A command's standard output. Every write goes through it, so that the system's reason for the
// first one that did not reach the output (a full disk, a closed standard output) is kept as it
// failed, whatever the command does in meanwhile, and a listing, solve or search cut short is
// told rather than taken as whole.
class CheckedOutput final
{
public:
    explicit CheckedOutput(std::ostream& out) : out_(out) {}

    // Writes `bytes`; nothing once a write has failed.
    void Write(std::string_view bytes);
    // Flushes the output. False when something written did not reach it, said on `err` with the
    // system's reason.
    bool Finish(std::ostream& err);

private:
    void NoteFailure();

    std::ostream& out_;
    bool failed_ = false;
    int reason_ = 0; // the error number of the write that failed; 0 when not known
};

// Runs one orvane-db command line (without the program name). Relative paths, and the database
// that show reads, are taken from `workDir` (the current directory when empty).
int RunDbTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
              const std::filesystem::path& workDir = {});

} // namespace orvane::tools

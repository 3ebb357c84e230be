#pragma once

#include <span>
#include <string>
#include <vector>

namespace orvane::windows
{

// Exit statuses of the command line itself: 0 after --help or --version, 2 for a wrong option.
inline constexpr int kCommandLineUsageStatus = 2;

// What the program's command line asks for. Qt's own options (-platform, -style, ...) are kept in
// `toolkitArguments`, in order and after the program's name, for the application object to take.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::string databaseDir; // --database DIR; empty: the folders looked for in turn
    std::string error;       // for Error: one line, without the program's name
    // -style NAME (or -style=NAME): taken out of the toolkit's options and handed over as
    // QT_STYLE_OVERRIDE, the one form of the choice that is still visible once the application
    // object has read its options (the program takes its classic look unless a style is chosen).
    std::string style;
    std::vector<std::string> toolkitArguments;
};

// Reads the program's arguments (the program's name first). Options: -d DIR or --database DIR
// (also --database=DIR), -h or --help, --version. "--" ends the options; no argument may follow.
CommandLine ParseCommandLine(std::span<const std::string> args);

// The text of --help and of --version, each ending in a newline.
std::string HelpText();
std::string VersionText();

} // namespace orvane::windows

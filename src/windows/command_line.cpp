/*
 * Sorts the program's arguments into its own options and the toolkit's. ParseCommandLine walks the
 * arguments once: its own options fill fields, the toolkit options listed here are copied into
 * toolkitArguments, except -style, which goes to `style`, and anything else returns an Error built
 * by Failed. Help and version are only noted during the walk and settled afterwards, so any error
 * found later still wins and help wins over version.
 */
#include "windows/command_line.h"

#include <array>
#include <string_view>

namespace orvane::windows
{
namespace
{

// The options that the toolkit reads itself, without their leading dash; they are also taken
// with two dashes, and those with a value also as -name=value.
constexpr std::array<std::string_view, 15> kToolkitOptionsWithValue{
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "geometry",
    "qwindowtitle",    "title",
    "qwindowicon",     "icon",
    "display",         "name",
    "style",           "stylesheet",
    "session"};
// These options take no value. They are passed on as written, with one or two dashes.
constexpr std::array<std::string_view, 7> kToolkitFlags{
    "reverse", "widgetcount", "nograb", "dograb", "sync", "testability", "qmljsdebugger"};

// A linear search, which is enough for lists of seven and fifteen names.
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (const std::string_view candidate : names) {
        if (candidate == name) {
            return true;
        }
    }
    return false;
}

CommandLine Failed(std::string error)
{
    CommandLine line;
    line.action = CommandLine::Action::Error;
    // Every error message ends in this pointer to the help.
    line.error = std::move(error) + "; see 'orvane --help'";
    return line;
}

} // namespace

CommandLine ParseCommandLine(std::span<const std::string> args)
{
    CommandLine line;
    // The program's name goes first, as the toolkit expects, and becomes "orvane" when there are
    // no arguments at all. The loop starts at 1, so the name is never read as an option.
    line.toolkitArguments.push_back(args.empty() ? std::string("orvane") : args.front());
    bool helpAsked = false;
    bool versionAsked = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            helpAsked = true;
            continue;
        }
        if (arg == "--version") {
            versionAsked = true;
            continue;
        }
        // -d and --database take the next argument as the folder; --database=DIR takes the text
        // after the '='. The short form with '=' is not matched here and ends up as an unknown
        // option.
        if (arg == "-d" || arg == "--database" || arg.starts_with("--database=")) {
            const std::size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                line.databaseDir = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                line.databaseDir = args[++i];
            }
            // An empty folder fails here, as from "--database=" or a final "-d" with no folder set
            // before it. The message cuts the argument at '=', so "--database=" is reported as
            // "--database".
            if (line.databaseDir.empty()) {
                return Failed("the option " + arg.substr(0, equals) + " needs a folder");
            }
            continue;
        }
        // "--" ends the options and must be the last argument.
        if (arg == "--") {
            if (i + 1 < args.size()) {
                return Failed("unexpected argument '" + args[i + 1] + "'");
            }
            break;
        }
        // Words without a dash, and a lone "-", are rejected.
        if (!arg.starts_with('-') || arg == "-") {
            return Failed("unexpected argument '" + arg + "'");
        }
        std::string_view name(arg);
        // One or two dashes are removed, so -platform and --platform are the same. For
        // "--style=fusion", name is "style=fusion", bare is "style" and the value is "fusion".
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        const std::string_view bare = name.substr(0, equals);
        if (Contains(kToolkitOptionsWithValue, bare)) {
            std::string value;
            if (equals == std::string_view::npos) {
                if (i + 1 >= args.size()) {
                    return Failed("the option " + arg + " needs a value");
                }
                value = args[++i];
            } else {
                value = std::string(name.substr(equals + 1));
            }
            // The style is kept out of toolkitArguments in every form.
            if (bare == "style") {
                line.style = value;
            } else if (equals == std::string_view::npos) {
                line.toolkitArguments.push_back(arg);
                line.toolkitArguments.push_back(value);
            } else {
                line.toolkitArguments.push_back(arg);
            }
            continue;
        }
        if (Contains(kToolkitFlags, bare)) {
            line.toolkitArguments.push_back(arg);
            continue;
        }
        return Failed("unknown option '" + arg + "'");
    }
    // Help and version are decided only after every argument has been checked.
    if (helpAsked) {
        line.action = CommandLine::Action::Help;
    } else if (versionAsked) {
        line.action = CommandLine::Action::Version;
    }
    return line;
}

std::string HelpText()
{
    return R"(Usage: orvane [OPTION]... [QT-OPTION]...
Orvane '97: a viewer for the solve database. Lists the titles of both
collections, searches them by a word, and shows a solve, where its text can be
found and printed.

  -d, --database DIR  read the database from DIR/db, or from DIR when it is
                      the db folder itself; the scratch file velm.~m_ is
                      written there too
  -h, --help          show this help and exit
      --version       show the version and exit

Without -d, the database is the first of these folders that exists:
  db in the current directory
  $XDG_DATA_HOME/orvane/db (default ~/.local/share/orvane/db)
  orvane/db in each folder of $XDG_DATA_DIRS (default /usr/local/share and
  /usr/share, where the package installs a made-up sample database)
The names db and its files are found in any letter case.

The toolkit's own options are taken as well, for example -platform NAME
(xcb, wayland, offscreen) and -style NAME.

Exit status: 0 after the main window's exit; 1 when the database files are
missing or no display can be reached; 2 for a wrong command line.
)";
}

std::string VersionText()
{
    return "orvane (Orvane '97) " ORVANE_VERSION "\n";
}

} // namespace orvane::windows

#include "platform/display_connection.h"
#include "platform/window_manager.h"
#include "windows/command_line.h"
#include "windows/database_location.h"
#include "windows/startup.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// The desktop entry, icon and metainfo are installed under this name; on Wayland it is also the
// application id that ties the windows to them.
constexpr const char* kDesktopId = ORVANE_DESKTOP_ID;

// Writes the text to a standard stream as it stands. The C streams serve these few lines, as the
// C++ ones would cost every start of the program setting them up.
void Write(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // A write past the file-size limit fails with EFBIG, as on a full disk, rather than end the
    // program: the load then shows the solve without staging it.
    std::signal(SIGXFSZ, SIG_IGN);
    using orvane::windows::CommandLine;
    const std::vector<std::string> args(argv, argv + argc);
    const CommandLine line = orvane::windows::ParseCommandLine(args);
    switch (line.action) {
    case CommandLine::Action::Help:
        Write(stdout, orvane::windows::HelpText());
        return 0;
    case CommandLine::Action::Version:
        Write(stdout, orvane::windows::VersionText());
        return 0;
    case CommandLine::Action::Error:
        Write(stderr, "orvane: " + line.error + '\n');
        return orvane::windows::kCommandLineUsageStatus;
    case CommandLine::Action::Run:
        break;
    }
    const orvane::windows::DatabaseLookup database =
        orvane::windows::FindDatabase(line.databaseDir);
    std::string failure = database.error;
    if (failure.empty()) {
        failure = orvane::windows::UseDatabase(database);
    }
    if (!failure.empty()) {
        Write(stderr, "orvane: " + failure + '\n');
        return orvane::windows::kCommandLineUsageStatus;
    }
    orvane::windows::RememberDatabase(database);

    // The application object takes the toolkit's options only; they outlive it, as it requires.
    std::vector<std::string> toolkitArgs = line.toolkitArguments;
    std::vector<char*> toolkitArgv;
    toolkitArgv.reserve(toolkitArgs.size() + 1);
    for (std::string& arg : toolkitArgs) {
        toolkitArgv.push_back(arg.data());
    }
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArgs.size());

    if (!line.style.empty()) {
        qputenv("QT_STYLE_OVERRIDE", QByteArray::fromStdString(line.style));
    }
    QApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    orvane::platform::RememberStartupId();
    orvane::platform::DisplayConnectionGuard displayGuard;
    QApplication application(toolkitArgc, toolkitArgv.data());
    displayGuard.Release();
    return orvane::windows::RunProgram(application);
}

#include "platform/display_connection.h"
#include "windows/command_line.h"
#include "windows/startup.h"

#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// The desktop entry, icon and metainfo are installed under this name; on Wayland it is also the
// application id that ties the windows to them.
constexpr const char* kDesktopId = ORVANE_DESKTOP_ID;

} // namespace

int main(int argc, char* argv[])
{
    using orvane::windows::CommandLine;
    const std::vector<std::string> args(argv, argv + argc);
    const CommandLine line = orvane::windows::ParseCommandLine(args);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::cout << orvane::windows::HelpText();
        return 0;
    case CommandLine::Action::Version:
        std::cout << orvane::windows::VersionText();
        return 0;
    case CommandLine::Action::Error:
        std::cerr << "orvane: " << line.error << '\n';
        return orvane::windows::kCommandLineUsageStatus;
    case CommandLine::Action::Run:
        break;
    }
    if (!line.databaseDir.empty()) {
        const std::string failure = orvane::windows::UseDatabaseFolder(line.databaseDir);
        if (!failure.empty()) {
            std::cerr << "orvane: " << failure << '\n';
            return orvane::windows::kCommandLineUsageStatus;
        }
    }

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
    orvane::platform::DisplayConnectionGuard displayGuard;
    QApplication application(toolkitArgc, toolkitArgv.data());
    displayGuard.Release();
    return orvane::windows::RunProgram(application);
}

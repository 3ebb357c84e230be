#include "windows/startup.h"

#include "catalogue/ansi_text.h"
#include "database/collections.h"
#include "platform/accessible_window.h"
#include "platform/classic_style.h"
#include "platform/fixed_window_states.h"
#include "platform/logging.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/twips.h"
#include "platform/window_manager.h"
#include "windows/artwork.h"
#include "windows/database_location.h"
#include "windows/title_screen.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <cstdio>

namespace orvane::windows
{

namespace
{

// Ends the program when the database files are missing.
constexpr int kMissingFilesStatus = 1;

} // namespace

// The windows are laid out for the classic desktop look: a frame's caption on its border line,
// chiselled buttons and tabs. That look is taken unless the user asked for a style of their own.
// Either way the colours are the style's own light ones, whatever the desktop's theme: the texts
// are black as the windows were laid out, so their backgrounds come from the same palette and
// never from a dark theme's.
void UseClassicLook(const QApplication& application)
{
    const bool styleChosen = application.arguments().contains(QStringLiteral("-style")) ||
                             !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
    if (!styleChosen) {
        if (QStyle* classic = platform::MakeClassicStyle()) {
            QApplication::setStyle(classic);
        }
    }
    QPalette colours = QApplication::style()->standardPalette();
    // Selected text in the classic look's own colours, white on navy (16 : 1), rather than the
    // desktop theme's highlight, which light text on a bright blue leaves hard to read.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(0x00, 0x00, 0x80));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    QApplication::setPalette(colours);
}

bool StartUp()
{
    platform::ExposeWindowsToScreenReaders();
    platform::KeepFixedWindowsUnmaximized();
    platform::UseWindowFontInMenusAndTips();
    if (std::string failure; !database::CheckDatabaseFiles({}, &failure)) {
        qCDebug(platform::LoadingLog).noquote().nospace()
            << "a database file cannot be opened (in " << QDir::currentPath()
            << "): " << QString::fromStdString(failure);
        // Said on standard error as well, where a user who started the program from a terminal
        // reads where it looked and how to give it a database.
        const std::string report = MissingDatabaseReport(RememberedDatabase(), failure);
        std::fwrite(report.data(), 1, report.size(), stderr);
        std::fflush(stderr);
        platform::MsgBox(catalogue::FromAnsi(database::kMissingFilesMessage), platform::kButtonsOk);
        platform::EndProgram(kMissingFilesStatus);
        return false;
    }
    // The title screen is the first window shown: the one the launch started.
    Form4& titleScreen = Form4::Instance();
    platform::StartupWindow(titleScreen);
    titleScreen.show();
    titleScreen.activateWindow();
    return true;
}

int RunProgram(QApplication& application)
{
    UseClassicLook(application);
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setWindowIcon(OrvaneIcon());
    // The program ends only through the main window's exit confirmation, never because its last
    // window was closed or hidden (the title screen goes before the main window is shown).
    QApplication::setQuitOnLastWindowClosed(false);
    if (!StartUp()) {
        return kMissingFilesStatus;
    }
    return application.exec();
}

} // namespace orvane::windows

/*
 * DisplayConnectionGuard puts HoldMessage in place of the current message handler, and until
 * Release each message is stored in the HeldMessages list. A fatal message instead ends the
 * program with the one line that DisplayFailureLine builds from the stored texts and the fatal
 * text. Release puts the earlier handler back and replays the stored messages through it, in
 * order. The handler pointer and the list live at namespace scope and are shared by every guard.
 */
#include "platform/display_connection.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace orvane::platform
{
namespace
{

struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage>& HeldMessages()
{
    static QList<HeldMessage> messages;
    return messages;
}

// What the user can do about a display platform that would not start.
QString Advice(const QString& platform)
{
    if (platform == u"xcb") {
        return QStringLiteral("; set DISPLAY to a running X server");
    }
    if (platform.startsWith(u"wayland")) {
        QString advice = QStringLiteral("; set WAYLAND_DISPLAY to a running Wayland compositor");
        if (const QString x = qEnvironmentVariable("DISPLAY"); !x.isEmpty()) {
            advice += QStringLiteral(", or use -platform xcb for the X display %1").arg(x);
        }
        return advice;
    }
    return {};
}

// The variable that names the display a platform connects to, when it is not set.
QString UnsetDisplayVariable(const QString& platform)
{
    // Example: "xcb" with DISPLAY unset or empty gives " (DISPLAY is not set)". A set variable, or
    // any other platform, gives an empty string.
    const char* name = platform == u"xcb"                ? "DISPLAY"
                       : platform.startsWith(u"wayland") ? "WAYLAND_DISPLAY"
                                                         : nullptr;
    if (name == nullptr || !qEnvironmentVariableIsEmpty(name)) {
        return {};
    }
    return QStringLiteral(" (%1 is not set)").arg(QLatin1StringView(name));
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        QStringList held;
        for (const HeldMessage& message : HeldMessages()) {
            held.append(message.text);
        }
        // The fatal text itself is never held. _Exit ends the process at once, without exit
        // handlers or destructors, so the held messages are never handed on.
        const std::string line = DisplayFailureLine(held, text);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        std::_Exit(kNoDisplayStatus);
    }
    // The category is stored as a copy of its text rather than as the context's pointer.
    HeldMessages().append({type, QString::fromUtf8(context.category), text});
}

} // namespace

std::string DisplayFailureLine(const QStringList& heldMessages, const QString& fatalMessage)
{
    static const QRegularExpression notFound(
        QStringLiteral(R"re(Could not find the Qt platform plugin "([^"]*)")re"));
    static const QRegularExpression notStarted(
        QStringLiteral(R"re(Could not load the Qt platform plugin "([^"]*)")re"));
    static const QRegularExpression available(
        QStringLiteral(R"(Available platform plugins are: ([^\n]*?)\.?\s*$)"));

    QString platform;
    bool exists = true;
    QString reason;
    // The last platform named wins. A reason is taken only from nonempty lines that come before
    // any platform line, and the last of those counts.
    for (const QString& message : heldMessages) {
        if (const QRegularExpressionMatch match = notFound.match(message); match.hasMatch()) {
            platform = match.captured(1);
            exists = false;
        } else if (const QRegularExpressionMatch loaded = notStarted.match(message);
                   loaded.hasMatch()) {
            platform = loaded.captured(1);
        } else if (platform.isEmpty() && !message.trimmed().isEmpty()) {
            // The platform's own words come before the toolkit says it could not be loaded.
            reason = message.trimmed();
        }
    }
    if (platform.isEmpty()) {
        return kNoDisplayMessage;
    }
    // Example: held "cannot open display", then Could not load the Qt platform plugin "xcb", with
    // DISPLAY unset. This gives: the "xcb" platform could not be started: cannot open display
    // (DISPLAY is not set); set DISPLAY to a running X server.
    QString line = QStringLiteral("orvane: cannot connect to a display: ");
    if (!exists) {
        line += QStringLiteral("there is no display platform \"%1\"").arg(platform);
        // The list is read at the end of the fatal text. For example, "Available platform plugins
        // are: xcb, wayland." gives "xcb, wayland".
        if (const QRegularExpressionMatch list = available.match(fatalMessage); list.hasMatch()) {
            line += QStringLiteral(" (there are: %1)").arg(list.captured(1));
        }
    } else {
        line += QStringLiteral("the \"%1\" platform could not be started").arg(platform);
        if (!reason.isEmpty()) {
            line += QStringLiteral(": ") + reason;
        }
        line += UnsetDisplayVariable(platform) + Advice(platform);
    }
    return line.toStdString();
}

DisplayConnectionGuard::DisplayConnectionGuard()
{
    previousHandler = qInstallMessageHandler(HoldMessage);
}

DisplayConnectionGuard::~DisplayConnectionGuard()
{
    Release();
}

void DisplayConnectionGuard::Release()
{
    if (released_) {
        return;
    }
    released_ = true;
    // The old handler comes back before the replay, so the replayed messages reach it and not
    // HoldMessage. std::exchange leaves the list empty for a later guard.
    qInstallMessageHandler(previousHandler);
    const QList<HeldMessage> held = std::exchange(HeldMessages(), {});
    for (const HeldMessage& message : held) {
        const QByteArray category = message.category.toUtf8();
        // Only the category is restored; file, line and function are left empty. The local byte
        // array keeps the category's bytes alive for the call.
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace orvane::platform

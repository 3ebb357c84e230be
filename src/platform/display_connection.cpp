#include "platform/display_connection.h"

#include <QList>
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

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplayMessage, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        std::_Exit(kNoDisplayStatus);
    }
    HeldMessages().append({type, QString::fromUtf8(context.category), text});
}

} // namespace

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
    qInstallMessageHandler(previousHandler);
    const QList<HeldMessage> held = std::exchange(HeldMessages(), {});
    for (const HeldMessage& message : held) {
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace orvane::platform

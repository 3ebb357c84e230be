#pragma once

// Records what the program logs, for the tests that check what is logged and when.

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

namespace orvane::testing
{

struct LoggedMessage {
    QString category;
    QString text;
};

// The program's own messages since StartRecordingLog.
inline QList<LoggedMessage>& Logged()
{
    static QList<LoggedMessage> logged;
    return logged;
}

// Keeps the program's own messages; the toolkit's remarks on the platform go.
inline void RecordLogged(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    const QString category = QString::fromUtf8(context.category);
    if (category.startsWith(QLatin1String("orvane."))) {
        Logged().append({category, text});
    }
}

inline void StartRecordingLog()
{
    Logged().clear();
    qInstallMessageHandler(RecordLogged);
}

// Stops recording, and drops the rules a test set for the categories.
inline void StopRecordingLog()
{
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QString());
}

} // namespace orvane::testing

// The main function of a test of what is logged: rules from the environment would decide for the
// test what it is to check, so they are cleared before the application starts.
#define ORVANE_LOGGING_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        qunsetenv("QT_LOGGING_RULES");                                                             \
        qunsetenv("QT_LOGGING_CONF");                                                              \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

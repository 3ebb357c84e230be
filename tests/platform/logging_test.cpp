// The logs of failures: quiet unless asked for, and when asked, a failed print says its error
// number and why.

#include "log_recorder.h"
#include "platform/logging.h"
#include "platform/printer.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <cups/cups.h>

using namespace orvane::platform;
using namespace Qt::StringLiterals;
using orvane::testing::Logged;
using orvane::testing::LoggedMessage;
using orvane::testing::StartRecordingLog;
using orvane::testing::StopRecordingLog;

namespace
{

// Prints to a print server that is not there; gives the error number.
int PrintWithoutServer(const QTemporaryDir& folder)
{
    // The socket is named inside the test's own temporary folder, so no print server can be
    // listening there.
    const QByteArray socket = QFile::encodeName(folder.filePath(u"no-server.sock"_s));
    cupsSetServer(socket.constData());
    const int result = PrintText(u"unheard"_s, u"Unheard solve"_s);
    // Setting the server back to null lets later prints use the default server again; this runs
    // whatever PrintText returned.
    cupsSetServer(nullptr);
    return result;
}

} // namespace

class LoggingTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void categoriesAreQuietByDefault();
    void failedPrintIsLoggedWhenAsked_data();
    void failedPrintIsLoggedWhenAsked();
};

void LoggingTest::init()
{
    StartRecordingLog();
}

void LoggingTest::cleanup()
{
    StopRecordingLog();
}

void LoggingTest::categoriesAreQuietByDefault()
{
    // Each category must carry one of the two names and, with no rules set, have neither debug nor
    // info turned on; the name is the failure message.
    for (const QLoggingCategory* category : {&PrintingLog(), &LoadingLog()}) {
        QVERIFY2(category->categoryName() == "orvane.printing"_ba ||
                     category->categoryName() == "orvane.loading"_ba,
                 category->categoryName());
        QVERIFY2(!category->isDebugEnabled(), category->categoryName());
        QVERIFY2(!category->isInfoEnabled(), category->categoryName());
    }
}

void LoggingTest::failedPrintIsLoggedWhenAsked_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("logged");
    // Only a rule that turns on debug for printing, by its own name or by a wildcard, lets the
    // failure be logged; a rule for loading alone leaves printing quiet.
    QTest::newRow("no rules") << QString() << false;
    QTest::newRow("every category of the program") << u"orvane.*.debug=true"_s << true;
    QTest::newRow("printing alone") << u"orvane.printing.debug=true"_s << true;
    QTest::newRow("loading alone") << u"orvane.loading.debug=true"_s << false;
}

void LoggingTest::failedPrintIsLoggedWhenAsked()
{
    QFETCH(QString, rules);
    QFETCH(bool, logged);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Set after init has cleared the record and installed the handler; cleanup clears the rules
    // again, so the next row starts with none.
    QLoggingCategory::setFilterRules(rules);

    const int result = PrintWithoutServer(folder);
    // Any positive number counts as a failure here; the exact value is then matched in the logged
    // text.
    QVERIFY2(result > 0, qPrintable(u"PrintText returned "_s + QString::number(result)));

    if (!logged) {
        QCOMPARE(Logged().size(), 0);
        return;
    }
    QCOMPARE(Logged().size(), 1);
    const LoggedMessage& message = Logged().front();
    QCOMPARE(message.category, u"orvane.printing"_s);
    // The job, the number the user was shown, and the print system's reason with the server tried.
    QVERIFY2(message.text.startsWith(u"printing \"Unheard solve\" failed with error "_s +
                                     QString::number(result) +
                                     u": no connection to the print "
                                     u"server "_s),
             qPrintable(message.text));
    // The server tried is the socket path given to cupsSetServer, so the message must name it.
    QVERIFY2(message.text.contains(folder.filePath(u"no-server.sock"_s)), qPrintable(message.text));
}

// Clears the logging rules of the environment before the application starts, so only each row's
// rules decide what is logged.
ORVANE_LOGGING_TEST_MAIN(LoggingTest)

#include "logging_test.moc"

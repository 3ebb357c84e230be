#include "platform/printer.h"
#include "test_print_server.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cups/cups.h>

using namespace orvane::platform;
namespace print_server = orvane::test_print_server;
using namespace Qt::StringLiterals;

namespace
{

// The printed text's lines, page ends left out. Blank lines at the end leave no ink, so the
// document cannot show them.
QStringList PrintedLines()
{
    QString text = print_server::PrintedText();
    text.remove(u'\f');
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// Lines as their words and whether they are indented: pdftotext places text by its position on
// the page, so the number of blanks it puts before an indented line is an estimate.
QStringList Shape(const QStringList& lines)
{
    QStringList shaped;
    for (const QString& line : lines) {
        shaped.append((line.startsWith(u' ') ? u"> "_s : QString()) + line.trimmed());
    }
    return shaped;
}

// The threads of the process, by their ids. A thread an earlier test left to end on its own may
// still be among them, so what a test started is told by the ids that are new, not by the count.
QSet<QString> Threads()
{
    const QStringList ids = QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return {ids.begin(), ids.end()};
}

// Undoes a change to the server's queues when the test ends, passed or not.
class Restore final
{
public:
    Restore(QString program, QStringList arguments)
        : program_(std::move(program)), arguments_(std::move(arguments))
    {
    }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
    ~Restore() { print_server::Administer(program_, arguments_); }

private:
    QString program_;
    QStringList arguments_;
};

} // namespace

class PrinterTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void printsTheLinesOfTheText_data();
    void printsTheLinesOfTheText();
    void printsALongTextOnSeveralPagesLosingNoLine();
    void carriesALongLineOnToTheNextLine();
    void printsAnEmptyTextAsOneBlankPage();
    void printsOnThePrintersDefaultPaper_data();
    void printsOnThePrintersDefaultPaper();
    void aQueueRejectingJobsIsAFailure();
    void noDefaultDestinationIsAFailureEvenWithQueues();
    void noPrintServerIsAFailure();
    void stalledServerFailsAtTheDeadlineWhileTimersRun();
    void silentServerAskedForEncryptionLeavesNoThread();
    void printOverASlowLinkIsCancelledAtTheDeadline();
};

void PrinterTest::init()
{
    // A stalled server is one of the test's own; the others print to the fixture's.
    if (QByteArrayView(QTest::currentTestFunction()).startsWith("stalled")) {
        return;
    }
    if (const QString why = print_server::Unavailable(); !why.isEmpty()) {
        QSKIP(qPrintable(why));
    }
    print_server::ForgetLastJob();
}

void PrinterTest::printsTheLinesOfTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    const QStringList walkthrough{u"WALKTHROUGH OF THE FIRST ROOM"_s, u"Take the lamp."_s,
                                  u"Open the door (it is locked)."_s};
    QTest::newRow("CR LF") << walkthrough.join(u"\r\n"_s) << walkthrough;
    QTest::newRow("CR LF at the end") << walkthrough.join(u"\r\n"_s) + u"\r\n"_s << walkthrough;
    QTest::newRow("LF") << walkthrough.join(u'\n') << walkthrough;
    QTest::newRow("CR") << walkthrough.join(u'\r') << walkthrough;
    QTest::newRow("blank lines and indents")
        << u"A first\r\n\r\n  indented\r\n\tafter a tab\r\n\r\n"_s
        << QStringList{u"A first"_s, QString(), u"  indented"_s, u"        after a tab"_s};
    QTest::newRow("code page letters")
        << u"Caf\u00E9 \u00C9T\u00C9 \u0152uvre \u20AC5"_s
        << QStringList{u"Caf\u00E9 \u00C9T\u00C9 \u0152uvre \u20AC5"_s};
}

void PrinterTest::printsTheLinesOfTheText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(PrintText(text, u"Test solve"_s), 0);
    QVERIFY2(print_server::WaitForJobs(), "the job did not complete");
    QCOMPARE(Shape(PrintedLines()), Shape(lines));
    QCOMPARE(print_server::PrintedPages(), 1);
}

void PrinterTest::printsALongTextOnSeveralPagesLosingNoLine()
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i) {
        lines.append(u"Step "_s + QString::number(i) + u": go north"_s);
    }
    QCOMPARE(PrintText(lines.join(u"\r\n"_s), u"Long solve"_s), 0);
    QVERIFY2(print_server::WaitForJobs(), "the job did not complete");
    QCOMPARE(PrintedLines(), lines);
    QVERIFY(print_server::PrintedPages() >= 2);
}

void PrinterTest::carriesALongLineOnToTheNextLine()
{
    // No blanks: one at the start of a carried-on line would be an estimate of pdftotext's, and
    // where the line breaks depends on the paper's width.
    QString line = u"start"_s;
    for (int i = 0; i < 30; ++i) {
        line += u"-word"_s + QString::number(i);
    }
    QCOMPARE(PrintText(line + u"\r\nnext"_s, u"Wide solve"_s), 0);
    QVERIFY2(print_server::WaitForJobs(), "the job did not complete");
    const QStringList lines = PrintedLines();
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(u'|')));
    QCOMPARE(lines.back(), u"next"_s);
    QCOMPARE(lines.mid(0, lines.size() - 1).join(QString()), line);
}

void PrinterTest::printsAnEmptyTextAsOneBlankPage()
{
    QCOMPARE(PrintText(QString(), u"Empty solve"_s), 0);
    QVERIFY2(print_server::WaitForJobs(), "the job did not complete");
    QCOMPARE(print_server::PrintedPages(), 1);
    QCOMPARE(PrintedLines(), QStringList());
}

void PrinterTest::printsOnThePrintersDefaultPaper_data()
{
    QTest::addColumn<QString>("queuePaper");
    QTest::addColumn<QString>("printed");
    QTest::newRow("A4") << u"A4"_s << u"595 x 842 pts (A4)"_s;
    QTest::newRow("Letter") << u"Letter"_s << u"612 x 792 pts (letter)"_s;
}

// The paper is the printer's own default, whatever the locale measures in.
void PrinterTest::printsOnThePrintersDefaultPaper()
{
    QFETCH(QString, queuePaper);
    QFETCH(QString, printed);
    QVERIFY(print_server::Administer(
        u"lpadmin"_s, {u"-p"_s, print_server::Queue(), u"-o"_s, u"PageSize="_s + queuePaper}));
    const Restore paper(u"lpadmin"_s, {u"-p"_s, print_server::Queue(), u"-o"_s, u"PageSize=A4"_s});
    QCOMPARE(PrintText(u"On paper"_s, u"Paper solve"_s), 0);
    QVERIFY2(print_server::WaitForJobs(), "the job did not complete");
    QCOMPARE(print_server::SubmittedPageSize(), printed);
}

void PrinterTest::aQueueRejectingJobsIsAFailure()
{
    QVERIFY(print_server::Administer(u"cupsreject"_s, {print_server::Queue()}));
    const Restore accept(u"cupsaccept"_s, {print_server::Queue()});
    QCOMPARE(PrintText(u"refused"_s, u"Refused solve"_s),
             static_cast<int>(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS));
    QVERIFY(!QFile::exists(print_server::JobFile()));
}

// Queues exist, but none is the default: the job goes nowhere rather than to the first queue.
void PrinterTest::noDefaultDestinationIsAFailureEvenWithQueues()
{
    const QString passing = u"orvane_passing"_s;
    QVERIFY(print_server::Administer(u"lpadmin"_s,
                                     {u"-p"_s, passing, u"-E"_s, u"-v"_s, u"file:///dev/null"_s}));
    const Restore defaultQueue(u"lpadmin"_s, {u"-d"_s, print_server::Queue()});
    // Removing the default queue leaves the server without a default.
    QVERIFY(print_server::Administer(u"lpadmin"_s, {u"-d"_s, passing}));
    QVERIFY(print_server::Administer(u"lpadmin"_s, {u"-x"_s, passing}));

    QCOMPARE(PrintText(u"nowhere"_s, u"Lost solve"_s),
             static_cast<int>(IPP_STATUS_ERROR_NOT_FOUND));
    QVERIFY(!QFile::exists(print_server::JobFile()));
}

void PrinterTest::noPrintServerIsAFailure()
{
    cupsSetServer(qPrintable(print_server::JobFile() + u".no-server.sock"_s));
    const int result = PrintText(u"unheard"_s, u"Unheard solve"_s);
    cupsSetServer(nullptr);
    QVERIFY2(result > 0, qPrintable(u"PrintText returned "_s + QString::number(result)));
    QVERIFY(!QFile::exists(print_server::JobFile()));
}

// A server that takes the connection and never answers: the print fails with kPrintTimedOut at
// the deadline, long before the print system's own timeout of a minute, and the caller's timers
// (and so its paints) run while it waits.
void PrinterTest::stalledServerFailsAtTheDeadlineWhileTimersRun()
{
    print_server::StalledServer stalled;
    QVERIFY(!stalled.Path().isEmpty());
    SetPrintDeadline(std::chrono::milliseconds(500));
    const auto restore = qScopeGuard([] {
        SetPrintDeadline(kPrintDeadline);
        cupsSetServer(nullptr);
    });
    cupsSetServer(qPrintable(stalled.Path()));
    int ticks = 0;
    QTimer ticking;
    connect(&ticking, &QTimer::timeout, this, [&] { ++ticks; });
    ticking.start(20);
    const int result = PrintText(u"never answered"_s, u"Stalled solve"_s);

    QCOMPARE(result, kPrintTimedOut);
    QVERIFY(stalled.Accepted() >= 1);
    QVERIFY2(ticks > 0, "no timer ran while the print waited");
}

// A server that takes a TCP connection and never answers, with encryption required (as
// CUPS_ENCRYPTION=Required asks): the handshake is under the deadline as every other step, so
// the print's thread is gone soon after the print has failed, rather than wait a minute for it.
void PrinterTest::silentServerAskedForEncryptionLeavesNoThread()
{
    print_server::StalledServer stalled(true);
    QVERIFY(stalled.Port() != 0);
    SetPrintDeadline(std::chrono::milliseconds(500));
    const int portBefore = ippPort();
    const auto restore = qScopeGuard([portBefore] {
        SetPrintDeadline(kPrintDeadline);
        cupsSetServer(nullptr);
        ippSetPort(portBefore);
        cupsSetEncryption(HTTP_ENCRYPTION_IF_REQUESTED);
    });
    cupsSetServer(qPrintable(stalled.Path()));
    ippSetPort(stalled.Port());
    cupsSetEncryption(HTTP_ENCRYPTION_REQUIRED);
    const QSet<QString> threadsBefore = Threads();

    QCOMPARE(PrintText(u"never answered"_s, u"Silent solve"_s), kPrintTimedOut);

    QVERIFY(stalled.Accepted() >= 1);
    // Every thread left was there before the print.
    QTRY_VERIFY_WITH_TIMEOUT(threadsBefore.contains(Threads()), 5000);
}

// A link so slow that the document would reach the server long after the deadline, though never
// silent: the print fails at the deadline, the job it created is cancelled on the server rather
// than printed later, and no file of the document is left in the temporary folder.
void PrinterTest::printOverASlowLinkIsCancelledAtTheDeadline()
{
    print_server::SlowLink slow(2048);
    QVERIFY(!slow.Path().isEmpty());
    const QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    SetPrintDeadline(std::chrono::milliseconds(1500));
    const auto restore = qScopeGuard([&tmpBefore] {
        SetPrintDeadline(kPrintDeadline);
        cupsSetServer(nullptr);
        if (tmpBefore.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", tmpBefore);
        }
    });
    QString text;
    for (int i = 0; i < 3000; ++i) {
        text += u"Step "_s + QString::number(i) + u" of a solve sent over a slow link.\r\n"_s;
    }
    bool documentInTemporary = false;
    QTimer looking;
    connect(&looking, &QTimer::timeout, this, [&] {
        documentInTemporary = documentInTemporary || !QDir(temporary.path()).isEmpty();
    });
    looking.start(20);
    cupsSetServer(qPrintable(slow.Path()));

    QCOMPARE(PrintText(text, u"Slow solve"_s), kPrintTimedOut);

    cupsSetServer(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(print_server::JobState(u"Slow solve"_s),
                              static_cast<int>(IPP_JSTATE_CANCELED), 10000);
    QVERIFY(!documentInTemporary);
    QVERIFY(QDir(temporary.path()).isEmpty());
}

QTEST_MAIN(PrinterTest)
#include "printer_test.moc"

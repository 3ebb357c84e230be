// Printing a solve from the viewer against a real print server: the job's text, the status line,
// and the error box when the print system has no default destination or refuses the job.

#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/text_box.h"
#include "test_print_server.h"
#include "window_test_support.h"
#include "windows/solve_viewer.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cups/cups.h>

using orvane::database::CollectionId;
using orvane::testing::BlankFilled;
using orvane::testing::WindowTestScope;
using orvane::windows::Form3;
namespace print_server = orvane::test_print_server;
namespace recorder = orvane::platform::message_box_recorder;

namespace
{

const QString kPrinted = QStringLiteral("Successfully spooled solve...");

// The model of the server's own queue, for a second queue made for a test.
const QString kPdfModel = QStringLiteral("lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd");
const QString kSpareQueue = QStringLiteral("orvane_spare");

// Opens a one-title database's solve in the viewer and presses Print.
Form3& PrintSolve(WindowTestScope& scope, std::string_view text)
{
    scope.Database().AddSolve(CollectionId::LtoZ, "Maze of Lanterns", BlankFilled(text));
    orvane::windows::OpenTitle(QStringLiteral("Maze of Lanterns"), CollectionId::LtoZ);
    Form3& viewer = Form3::Instance();
    QTest::mouseClick(viewer.Command2, Qt::LeftButton);
    return viewer;
}

} // namespace

class PrintTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void printsTheSolve();
    void failureShowsTheErrorBox_data();
    void failureShowsTheErrorBox();
    void stalledServerShowsTheErrorBoxAndKeepsPainting();
};

void PrintTest::init()
{
    // A stalled server is one of the test's own; the others print to the fixture's.
    if (QByteArrayView(QTest::currentTestFunction()).startsWith("stalled")) {
        return;
    }
    if (const QString reason = print_server::Unavailable(); !reason.isEmpty()) {
        QSKIP(qPrintable(reason));
    }
}

void PrintTest::printsTheSolve()
{
    WindowTestScope scope;
    print_server::ForgetLastJob();

    Form3& viewer = PrintSolve(scope, "Go north twice.\r\nTake the lantern \x97 the green one.\r\n"
                                      "Light it at the well.");

    QVERIFY(recorder::Shown().isEmpty());
    QVERIFY(!viewer.ProgressBar1->isVisible());
    QVERIFY(viewer.Label1->isVisible());
    QCOMPARE(viewer.Label1->text(), kPrinted);
    QVERIFY(print_server::WaitForJobs());
    const QString printed = print_server::PrintedText();
    const QStringList lines =
        printed.split(QRegularExpression(QStringLiteral("\\s*\\n\\s*")), Qt::SkipEmptyParts);
    // The solve's lines, in order, on one page; the page may carry a page number.
    QVERIFY2(lines.size() >= 3, qPrintable(printed));
    QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("Go north twice."),
                                           QStringLiteral(u"Take the lantern — the green one."),
                                           QStringLiteral("Light it at the well.")}));
    QCOMPARE(print_server::PrintedPages(), 1);
}

void PrintTest::failureShowsTheErrorBox_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("no default destination") << "no default";
    QTest::newRow("queue rejects jobs") << "rejecting";
}

void PrintTest::failureShowsTheErrorBox()
{
    QFETCH(QString, failure);
    const QString queue = print_server::Queue();
    // Break the print system as the case asks, and mend it again whatever the outcome.
    if (failure == QStringLiteral("rejecting")) {
        QVERIFY(print_server::Administer(QStringLiteral("cupsreject"), {queue}));
    } else {
        // Make a second queue the default, then remove it: the server is left without a default
        // destination while its own queue still exists.
        QVERIFY(print_server::Administer(QStringLiteral("lpadmin"),
                                         {QStringLiteral("-p"), kSpareQueue, QStringLiteral("-E"),
                                          QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                                          QStringLiteral("-m"), kPdfModel}));
        QVERIFY(print_server::Administer(QStringLiteral("lpadmin"),
                                         {QStringLiteral("-d"), kSpareQueue}));
        QVERIFY(print_server::Administer(QStringLiteral("lpadmin"),
                                         {QStringLiteral("-x"), kSpareQueue}));
    }
    const auto mend = qScopeGuard([&] {
        print_server::Administer(QStringLiteral("cupsaccept"), {queue});
        print_server::Administer(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
    });
    WindowTestScope scope;
    print_server::ForgetLastJob();

    Form3& viewer = PrintSolve(scope, "Go north twice.");

    const auto shown = recorder::Shown();
    QCOMPARE(shown.size(), 1);
    static const QRegularExpression message(
        QStringLiteral("^Error! Couldn't print solve\\.\\.\\. Error: \\d+\\r\\n\\r\\n"
                       "Please check your printer settings and try again!$"));
    QVERIFY2(message.match(shown[0].text).hasMatch(), qPrintable(shown[0].text));
    QCOMPARE(shown[0].buttons, orvane::platform::kButtonsOk);
    QCOMPARE(shown[0].caption, QStringLiteral("Orvane '97"));
    // The status line shows, and never claims the job was spooled.
    QVERIFY(!viewer.ProgressBar1->isVisible());
    QVERIFY(viewer.Label1->isVisible());
    QVERIFY(viewer.Label1->text() != kPrinted);
    QVERIFY(viewer.Label1->text().startsWith(QStringLiteral("Couldn't print")));
    QVERIFY(print_server::WaitForJobs(5000));
    QVERIFY(!QFile::exists(print_server::JobFile()));
}

// Counts the paints of a widget.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int paints_ = 0;
};

// A print server that accepts the job's connection and never answers: the status line is painted
// while the print waits, and at the deadline the error box reports the failure.
void PrintTest::stalledServerShowsTheErrorBoxAndKeepsPainting()
{
    print_server::StalledServer stalled;
    QVERIFY(!stalled.Path().isEmpty());
    orvane::platform::SetPrintDeadline(std::chrono::milliseconds(500));
    const auto restore = qScopeGuard([] {
        orvane::platform::SetPrintDeadline(orvane::platform::kPrintDeadline);
        cupsSetServer(nullptr);
    });
    cupsSetServer(qPrintable(stalled.Path()));
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::LtoZ, "Maze of Lanterns", BlankFilled("Go north."));
    orvane::windows::OpenTitle(QStringLiteral("Maze of Lanterns"), CollectionId::LtoZ);
    Form3& viewer = Form3::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // Asks for a paint of the status line every few milliseconds and counts those that come while
    // it reads that the print is waiting on a server that has taken the connection.
    const PaintCounter counter(viewer.Label1);
    int paintsWhileWaiting = -1;
    int paintsAtFirstConnection = -1;
    QTimer asking;
    connect(&asking, &QTimer::timeout, this, [&] {
        viewer.Label1->update();
        if (viewer.Label1->text() != QStringLiteral("Printing solve... Please wait...") ||
            stalled.Accepted() == 0) {
            return;
        }
        if (paintsAtFirstConnection < 0) {
            paintsAtFirstConnection = counter.Paints();
        }
        paintsWhileWaiting = counter.Paints() - paintsAtFirstConnection;
    });
    asking.start(10);

    QTest::mouseClick(viewer.Command2, Qt::LeftButton);
    asking.stop();

    QVERIFY2(paintsWhileWaiting > 0, "the status line was not painted while the print waited");
    const auto shown = recorder::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Error! Couldn't print solve... Error: ") +
                                QString::number(orvane::platform::kPrintTimedOut) +
                                QStringLiteral("\r\n\r\nPlease check your printer settings "
                                               "and try again!"));
    QCOMPARE(viewer.Label1->text(), QStringLiteral("Couldn't print solve..."));
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"

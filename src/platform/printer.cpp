#include "platform/printer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cups/cups.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvane::platform
{

using namespace Qt::StringLiterals;

namespace
{

constexpr double kFontPoints = 10.0;
constexpr double kMarginMillimetres = 15.0;
constexpr int kTabWidth = 8;
// While a print waits: how often the waiting caller looks whether the print has ended, and how
// long the connection may stay silent before it checks whether the print is to be given up.
constexpr int kPollMilliseconds = 10;
constexpr double kSilenceSeconds = 0.1;
// After the deadline, how long the caller waits for the print's thread to give up before it
// leaves the thread to end on its own.
constexpr int kGiveUpMilliseconds = 2000;

static_assert(kPrintTimedOut == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);

std::chrono::milliseconds g_printDeadline = kPrintDeadline;

struct DestinationDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

// The print system's number for the last failure; a failure it did not number counts as its own.
int LastPrintError(ipp_status_t fallback)
{
    const ipp_status_t status = cupsLastError();
    return status > IPP_STATUS_OK_EVENTS_COMPLETE ? static_cast<int>(status)
                                                  : static_cast<int>(fallback);
}

QString ExpandTabs(const QString& line)
{
    if (!line.contains(u'\t'))
        return line;
    QString expanded;
    for (const QChar c : line) {
        if (c == u'\t') {
            expanded.append(QString(kTabWidth - expanded.size() % kTabWidth, u' '));
        } else {
            expanded.append(c);
        }
    }
    return expanded;
}

// The lines of the text followed by one line end: CR LF, LF and a CR on its own each end a line.
QStringList PrintedLines(const QString& text)
{
    static const QRegularExpression lineEnd(u"\r\n|\n|\r"_s);
    QStringList lines = QString(text + u'\n').split(lineEnd);
    lines.removeLast(); // what follows the final line end
    return lines;
}

// Writes the text as a PDF document in a fixed-pitch font, one printed line per line of text;
// a line too long for the page carries on on the next printed line.
bool WriteDocument(const QString& path, const QString& text, const QString& jobTitle)
{
    QPdfWriter writer(path);
    writer.setTitle(jobTitle);
    writer.setCreator(u"Orvane '97"_s);
    const QPageSize pageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                                 ? QPageSize::Letter
                                 : QPageSize::A4);
    writer.setPageLayout(QPageLayout(
        pageSize, QPageLayout::Portrait,
        QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
        QPageLayout::Millimeter));

    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(kFontPoints);
    painter.setFont(font);

    const QFontMetricsF metrics(font, &writer);
    const QRectF page = painter.viewport();
    const double lineHeight = metrics.lineSpacing();
    const int linesPerPage = std::max(1, static_cast<int>(page.height() / lineHeight));
    const int columns =
        std::max(1, static_cast<int>(page.width() / metrics.horizontalAdvance(u'M')));

    int lineOnPage = 0;
    const auto printLine = [&](const QString& line) {
        if (lineOnPage == linesPerPage) {
            writer.newPage();
            lineOnPage = 0;
        }
        painter.drawText(QPointF(0, lineOnPage * lineHeight + metrics.ascent()), line);
        ++lineOnPage;
    };
    for (const QString& line : PrintedLines(text)) {
        const QString expanded = ExpandTabs(line);
        if (expanded.isEmpty())
            printLine(expanded);
        for (qsizetype from = 0; from < expanded.size(); from += columns)
            printLine(expanded.mid(from, columns));
    }
    return painter.end();
}

// One print's talk with the print system, shared by the caller and the print's thread.
struct PrintJob {
    // Set by the caller before the thread starts.
    std::string server; // as the caller's thread would reach the print system
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
    std::string document;
    std::string title;
    QDeadlineTimer deadline;
    // The folder of the document: it goes with the job, so a thread still sending the document
    // after the caller has given up finds it there.
    QTemporaryDir folder;
    // Set by the caller when it stops waiting; read by the thread.
    std::atomic<bool> givenUp = false;
    // Set by the thread when it is done.
    std::atomic<bool> done = false;
    int result = 0;

    bool Abandoned() const { return givenUp.load() || deadline.hasExpired(); }
};

// Called by the print system whenever the connection has been silent for kSilenceSeconds: going
// on waiting (1) until the print is given up.
int KeepWaiting(http_t*, void* job)
{
    return static_cast<const PrintJob*>(job)->Abandoned() ? 0 : 1;
}

// The print's thread: finds the default destination and hands it the document, over a connection
// of its own that gives up at the deadline.
int SubmitDocument(PrintJob& job)
{
    // The print system's settings are per thread: this one reaches the server the caller's does.
    cupsSetServer(job.server.c_str());
    ippSetPort(job.port);
    cupsSetEncryption(job.encryption);
    const auto remaining = static_cast<int>(std::max<qint64>(1, job.deadline.remainingTime()));
    http_t* const http = httpConnect2(job.server.c_str(), job.port, nullptr, AF_UNSPEC,
                                      job.encryption, 1, remaining, nullptr);
    if (http == nullptr)
        return LastPrintError(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    httpSetTimeout(http, kSilenceSeconds, KeepWaiting, &job);
    const auto closeConnection = qScopeGuard([http] { httpClose(http); });

    const Destination destination(cupsGetNamedDest(http, nullptr, nullptr));
    if (!destination)
        return LastPrintError(IPP_STATUS_ERROR_NOT_FOUND);

    // The queue's own settings (those of lpoptions) go with the job, as they do for lp.
    cups_option_t* options = nullptr;
    int optionCount = 0;
    for (int i = 0; i < destination->num_options; ++i) {
        const cups_option_t& option = destination->options[i];
        optionCount = cupsAddOption(option.name, option.value, optionCount, &options);
    }
    optionCount = cupsAddOption("document-format", CUPS_FORMAT_PDF, optionCount, &options);

    const int id = cupsPrintFile2(http, destination->name, job.document.c_str(), job.title.c_str(),
                                  optionCount, options);
    cupsFreeOptions(optionCount, options);
    return id > 0 ? 0 : LastPrintError(IPP_STATUS_ERROR_INTERNAL);
}

} // namespace

std::chrono::milliseconds PrintDeadline()
{
    return g_printDeadline;
}

void SetPrintDeadline(std::chrono::milliseconds deadline)
{
    g_printDeadline = deadline;
}

int PrintText(const QString& text, const QString& jobTitle)
{
    auto job = std::make_shared<PrintJob>();
    job->deadline = QDeadlineTimer(g_printDeadline);

    if (!job->folder.isValid())
        return static_cast<int>(IPP_STATUS_ERROR_INTERNAL);
    const QString path = job->folder.filePath(u"solve.pdf"_s);
    if (!WriteDocument(path, text, jobTitle))
        return static_cast<int>(IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR);

    job->server = cupsServer();
    job->port = ippPort();
    job->encryption = cupsEncryption();
    job->document = QFile::encodeName(path).toStdString();
    job->title = jobTitle.toStdString();
    std::thread print([job] {
        job->result = SubmitDocument(*job);
        job->done = true;
    });

    // Wait, painting, for the thread to end or the deadline to pass; then give the thread a moment
    // to notice that it is given up.
    QEventLoop loop;
    QTimer poll;
    QDeadlineTimer giveUp;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (job->done || (job->givenUp && giveUp.hasExpired())) {
            loop.quit();
        } else if (job->deadline.hasExpired() && !job->givenUp) {
            job->givenUp = true;
            giveUp = QDeadlineTimer(kGiveUpMilliseconds);
        }
    });
    poll.start(kPollMilliseconds);
    if (!job->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!job->done) {
        // A server that keeps the connection busy past the deadline: the thread gives up at its
        // next silence, holding the job, which it shares.
        print.detach();
        return kPrintTimedOut;
    }
    print.join();
    return job->deadline.hasExpired() && job->result != 0 ? kPrintTimedOut : job->result;
}

} // namespace orvane::platform

#include "platform/printer.h"

#include "platform/application_title.h"
#include "platform/logging.h"
#include "platform/paper_size.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cups/cups.h>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <type_traits>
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
// How much of the document is sent at a time, between looks at whether the print is given up.
constexpr qsizetype kSendChunk = qsizetype{16} * 1024;
// How long cancelling a job that a failed print created may take.
constexpr int kCancelMilliseconds = 5000;

static_assert(kPrintTimedOut == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);

std::chrono::milliseconds g_printDeadline = kPrintDeadline;

// The print system's library, loaded at the first print rather than with the program: it brings a
// score of libraries of its own (encryption, Kerberos, service discovery) that every start would
// otherwise map and bind, whether the program prints or not.
//
// The functions taken from it, each as X(member, function): one list (an X macro) for the members
// that hold them and for the look-ups that find them by name.
#define ORVANE_PRINT_SYSTEM_FUNCTIONS(X)                                                           \
    X(server, cupsServer)                                                                          \
    X(port, ippPort)                                                                               \
    X(encryption, cupsEncryption)                                                                  \
    X(setServer, cupsSetServer)                                                                    \
    X(setPort, ippSetPort)                                                                         \
    X(setEncryption, cupsSetEncryption)                                                            \
    X(lastError, cupsLastError)                                                                    \
    X(lastErrorString, cupsLastErrorString)                                                        \
    X(connect, httpConnect2)                                                                       \
    X(setTimeout, httpSetTimeout)                                                                  \
    X(close, httpClose)                                                                            \
    X(getFd, httpGetFd)                                                                            \
    X(setConnectionEncryption, httpEncryption)                                                     \
    X(getNamedDest, cupsGetNamedDest)                                                              \
    X(freeDests, cupsFreeDests)                                                                    \
    X(addOption, cupsAddOption)                                                                    \
    X(freeOptions, cupsFreeOptions)                                                                \
    X(createJob, cupsCreateJob)                                                                    \
    X(startDocument, cupsStartDocument)                                                            \
    X(writeRequestData, cupsWriteRequestData)                                                      \
    X(finishDocument, cupsFinishDocument)                                                          \
    X(cancelJob, cupsCancelJob2)                                                                   \
    X(copyDestInfo, cupsCopyDestInfo)                                                              \
    X(findDestDefault, cupsFindDestDefault)                                                        \
    X(freeDestInfo, cupsFreeDestInfo)                                                              \
    X(getOption, cupsGetOption)                                                                    \
    X(getString, ippGetString)                                                                     \
    X(mediaForPwg, pwgMediaForPWG)                                                                 \
    X(mediaForLegacy, pwgMediaForLegacy)

struct PrintSystem {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the arguments are names, one of them declared here
#define ORVANE_PRINT_SYSTEM_MEMBER(member, function) decltype(&function) member = nullptr;
    ORVANE_PRINT_SYSTEM_FUNCTIONS(ORVANE_PRINT_SYSTEM_MEMBER)
#undef ORVANE_PRINT_SYSTEM_MEMBER
};

// The library's functions; nothing when it cannot be loaded whole. Loaded once, and kept.
const PrintSystem* Cups()
{
    static const std::optional<PrintSystem> loaded = []() -> std::optional<PrintSystem> {
        void* const library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return std::nullopt;
        PrintSystem cups;
        bool found = true;
        const auto bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(library, name));
            found = found && function != nullptr;
        };
#define ORVANE_PRINT_SYSTEM_BIND(member, function) bind(cups.member, #function);
        ORVANE_PRINT_SYSTEM_FUNCTIONS(ORVANE_PRINT_SYSTEM_BIND)
#undef ORVANE_PRINT_SYSTEM_BIND
        return found ? std::optional(cups) : std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}
#undef ORVANE_PRINT_SYSTEM_FUNCTIONS

struct DestinationDeleter {
    void operator()(cups_dest_t* dest) const { Cups()->freeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

// Logs why a print failed, and gives back its error number.
int Failed(int error, const QString& jobTitle, const QString& why)
{
    qCDebug(PrintingLog).noquote().nospace()
        << "printing \"" << jobTitle << "\" failed with error " << error << ": " << why;
    return error;
}

// The print system's number for the last failure; a failure it did not number counts as its own.
int LastPrintError(ipp_status_t fallback)
{
    const ipp_status_t status = Cups()->lastError();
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

// Writes the text as a PDF document in a fixed-pitch font on paper of the given size, one printed
// line per line of text; a line too long for the page carries on on the next printed line.
bool WriteDocument(QIODevice* document, const QString& text, const QString& jobTitle,
                   const QPageSize& pageSize)
{
    QPdfWriter writer(document);
    writer.setTitle(jobTitle);
    writer.setCreator(ApplicationTitle());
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
    QString text;
    QString jobTitle;
    std::string title;
    QDeadlineTimer deadline;
    // Set by the caller when it stops waiting; read by the thread.
    std::atomic<bool> givenUp = false;
    // The connection's socket while it is open, which the caller shuts when it gives up, so that
    // whatever the thread is doing on it (a handshake, a send to a slow server, a wait for an
    // answer) ends at once. Guarded by `connection`.
    std::mutex connection;
    int socket = -1;
    // Set by the thread when it is done: the error number, and what the print system said of it.
    std::atomic<bool> done = false;
    int result = 0;
    std::string failure;

    bool Abandoned() const { return givenUp.load() || deadline.hasExpired(); }
};

// Called by the print system whenever the connection has been silent for kSilenceSeconds: going
// on waiting (1) until the print is given up.
int KeepWaiting(http_t*, void* job)
{
    return static_cast<const PrintJob*>(job)->Abandoned() ? 0 : 1;
}

// The print system's own words for its last failure on this thread, after `step`. A thread on
// which the print system has recorded no failure (a connection that failed outright) has none.
std::string LastPrintFailure(const std::string& step)
{
    const char* const why = Cups()->lastErrorString();
    return step + ": " + (why != nullptr ? why : "the print system gave no reason");
}

// The paper the destination prints on unless told otherwise: the queue's own media setting (that
// of lpoptions), else the printer's default media; the system's paper size when the print system
// names none it knows.
QPageSize DefaultPaper(http_t* http, cups_dest_t* destination)
{
    const PrintSystem& cups = *Cups();
    std::string media;
    if (const char* const own =
            cups.getOption("media", destination->num_options, destination->options)) {
        media = own;
    } else if (cups_dinfo_t* const info = cups.copyDestInfo(http, destination)) {
        if (ipp_attribute_t* const value = cups.findDestDefault(http, destination, info, "media")) {
            const char* const name = cups.getString(value, 0, nullptr);
            media = name != nullptr ? name : "";
        }
        cups.freeDestInfo(info);
    }
    if (!media.empty()) {
        pwg_media_t* size = cups.mediaForPwg(media.c_str());
        if (size == nullptr)
            size = cups.mediaForLegacy(media.c_str());
        if (size != nullptr) {
            if (const QPageSize paper = PaperSizeOfMedia(size->width, size->length);
                paper.isValid())
                return paper;
        }
    }
    return SystemPaperSize();
}

// Cancels the job `id` on the server over a connection of its own (the print's own may be cut),
// within kCancelMilliseconds.
void CancelJob(PrintJob& job, const char* destination, int id)
{
    const PrintSystem& cups = *Cups();
    http_t* const http = cups.connect(job.server.c_str(), job.port, nullptr, AF_UNSPEC,
                                      job.encryption, 1, kCancelMilliseconds, nullptr);
    const bool cancelled = http != nullptr && cups.cancelJob(http, destination, id, 0) <=
                                                  IPP_STATUS_OK_EVENTS_COMPLETE;
    if (http != nullptr)
        cups.close(http);
    job.failure += cancelled ? "; the job was cancelled"
                             : "; the job " + std::to_string(id) + " could not be cancelled";
}

// The print's thread: finds the default destination, writes the document on its paper and hands
// it over, over a connection of its own that gives up at the deadline.
int SubmitDocument(PrintJob& job)
{
    const PrintSystem& cups = *Cups();
    // The print system's settings are per thread: this one reaches the server the caller's does.
    cups.setServer(job.server.c_str());
    cups.setPort(job.port);
    cups.setEncryption(job.encryption);
    const auto remaining = static_cast<int>(std::max<qint64>(1, job.deadline.remainingTime()));
    // The connection is made plain and encrypted only once the caller can cut it and the
    // timeout is set, so that an encryption handshake with a silent server is bounded by the
    // deadline as every other step is.
    const bool encrypted =
        job.encryption == HTTP_ENCRYPTION_REQUIRED || job.encryption == HTTP_ENCRYPTION_ALWAYS;
    http_t* const http = cups.connect(job.server.c_str(), job.port, nullptr, AF_UNSPEC,
                                      encrypted ? HTTP_ENCRYPTION_IF_REQUESTED : job.encryption, 1,
                                      remaining, nullptr);
    if (http == nullptr) {
        job.failure = LastPrintFailure("no connection to the print server " + job.server +
                                       " port " + std::to_string(job.port));
        return LastPrintError(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    }
    {
        const std::lock_guard lock(job.connection);
        job.socket = cups.getFd(http);
    }
    const auto closeConnection = qScopeGuard([&cups, &job, http] {
        const std::lock_guard lock(job.connection);
        job.socket = -1;
        cups.close(http);
    });
    cups.setTimeout(http, kSilenceSeconds, KeepWaiting, &job);
    if (job.Abandoned() || (encrypted && cups.setConnectionEncryption(http, job.encryption) != 0)) {
        job.failure = LastPrintFailure("no encrypted connection to the print server " + job.server);
        return LastPrintError(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    }

    const Destination destination(cups.getNamedDest(http, nullptr, nullptr));
    if (!destination) {
        job.failure = LastPrintFailure("no default printer on " + job.server);
        return LastPrintError(IPP_STATUS_ERROR_NOT_FOUND);
    }

    // The document is made in memory: no file of it is left anywhere, however the print ends.
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    if (!WriteDocument(&document, job.text, job.jobTitle, DefaultPaper(http, destination.get()))) {
        job.failure = "the document could not be made";
        return static_cast<int>(IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR);
    }

    // The queue's own settings (those of lpoptions) go with the job, as they do for lp.
    cups_option_t* options = nullptr;
    int optionCount = 0;
    for (int i = 0; i < destination->num_options; ++i) {
        const cups_option_t& option = destination->options[i];
        optionCount = cups.addOption(option.name, option.value, optionCount, &options);
    }
    const int id = cups.createJob(http, destination->name, job.title.c_str(), optionCount, options);
    cups.freeOptions(optionCount, options);
    if (id <= 0) {
        job.failure = LastPrintFailure(std::string("the printer ") + destination->name +
                                       " did not take the job");
        return LastPrintError(IPP_STATUS_ERROR_INTERNAL);
    }
    // From here on a job exists on the server: a print that does not end well cancels it, so
    // that nothing is printed of a print reported as failed.
    auto cancel = qScopeGuard([&] { CancelJob(job, destination->name, id); });
    const QByteArray& bytes = document.data();
    if (cups.startDocument(http, destination->name, id, job.title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        job.failure = LastPrintFailure("the document could not be sent");
        return LastPrintError(IPP_STATUS_ERROR_INTERNAL);
    }
    for (qsizetype at = 0; at < bytes.size(); at += kSendChunk) {
        const auto size = static_cast<std::size_t>(std::min(kSendChunk, bytes.size() - at));
        if (job.Abandoned() ||
            cups.writeRequestData(http, bytes.constData() + at, size) != HTTP_STATUS_CONTINUE) {
            job.failure = LastPrintFailure("the document could not be sent");
            return LastPrintError(IPP_STATUS_ERROR_INTERNAL);
        }
    }
    if (cups.finishDocument(http, destination->name) > IPP_STATUS_OK_EVENTS_COMPLETE ||
        job.Abandoned()) {
        job.failure = LastPrintFailure("the printer " + std::string(destination->name) +
                                       " did not take the document");
        return LastPrintError(IPP_STATUS_ERROR_INTERNAL);
    }
    cancel.dismiss();
    return 0;
}

// Why a print that ran out of time failed.
QString NoAnswer()
{
    return u"the print system did not take the job within "_s +
           QString::number(g_printDeadline.count()) + u" ms"_s;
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

    const PrintSystem* const cups = Cups();
    if (cups == nullptr) {
        return Failed(static_cast<int>(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE), jobTitle,
                      u"the print system's library libcups.so.2 could not be loaded"_s);
    }
    job->server = cups->server();
    job->port = cups->port();
    job->encryption = cups->encryption();
    job->text = text;
    job->jobTitle = jobTitle;
    job->title = jobTitle.toStdString();
    std::thread print([job] {
        job->result = SubmitDocument(*job);
        job->done = true;
    });

    // Wait, painting, for the thread to end or the deadline to pass. At the deadline the
    // connection is cut, whatever is under way on it, and the thread ends at once; the caller
    // does not wait past the deadline for it.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (job->done || job->deadline.hasExpired())
            loop.quit();
    });
    poll.start(kPollMilliseconds);
    if (!job->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!job->done) {
        job->givenUp = true;
        {
            const std::lock_guard lock(job->connection);
            if (job->socket >= 0)
                ::shutdown(job->socket, SHUT_RDWR);
        }
        // The thread holds the job, which it shares, until it has noticed.
        print.detach();
        return Failed(kPrintTimedOut, jobTitle, NoAnswer());
    }
    print.join();
    if (job->result == 0)
        return 0;
    if (job->deadline.hasExpired()) {
        return Failed(kPrintTimedOut, jobTitle,
                      NoAnswer() + u" ("_s + QString::fromStdString(job->failure) + u')');
    }
    return Failed(job->result, jobTitle, QString::fromStdString(job->failure));
}

} // namespace orvane::platform

/*
 * Helpers for the print tests. They read the fixture's folder, queue and job file from environment
 * variables, run the print system's administration commands and the PDF tools, and ask the print
 * server about its jobs. StalledServer and SlowLink each own a listening socket and a thread that
 * accepts on it. Their destructors set stopping_, wake the blocked accept with a connection of
 * their own (or shut the listener down if that fails), and join the threads before closing the
 * sockets. SlowLink passes each connection on to the server named in CUPS_SERVER, with answers at
 * full speed and requests slowed after the first fastBytes_ bytes.
 */
#include "test_print_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvane::test_print_server
{

using namespace Qt::StringLiterals;

namespace
{

QString Folder()
{
    // Empty when the fixture has not set the variable, which Unavailable reports as no server.
    return qEnvironmentVariable("ORVANE_TEST_PRINT_DIR");
}

struct Run {
    bool ok = false;
    QString output;
};

// Waits up to a minute; ok only for a normal exit with status 0, and the output merges both
// streams, so a failure carries the tool's own errors.
Run RunTool(const QString& program, const QStringList& arguments)
{
    // The administration commands live in sbin, which is not on every PATH.
    QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        path = QStandardPaths::findExecutable(program, {u"/usr/sbin"_s, u"/sbin"_s});
    }
    if (path.isEmpty()) {
        return {false, program + u" is not installed"_s};
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    if (!process.waitForFinished(60000)) {
        return {false, program + u" did not run: "_s + process.errorString()};
    }
    const QString output = QString::fromUtf8(process.readAll());
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
}

// Listens on a local socket at `file`; the socket goes to `listener` as soon as it is made, so
// that its owner closes it whatever happens. The socket's path, or nothing when it cannot listen
// there.
QString ListenAt(const QString& file, int& listener)
{
    const QByteArray path = QFile::encodeName(file);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit with room for its ending zero byte, which the value-initialized address
    // supplies, so a path of exactly sizeof(sun_path) bytes is refused too.
    if (static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) {
        return {};
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    // listener is set before the checks, so on a failed bind or listen the caller still holds the
    // descriptor to close.
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 16) != 0) {
        return {};
    }
    return QString::fromLocal8Bit(path);
}

} // namespace

QString Unavailable()
{
    if (Folder().isEmpty()) {
        return u"no print server: run the test through ctest, whose print_server fixture starts one"_s;
    }
    // The fixture writes this file when it could not start a server; its contents give the reason.
    QFile reason(Folder() + u"/unavailable"_s);
    if (reason.open(QIODevice::ReadOnly)) {
        return u"no print server: "_s + QString::fromUtf8(reason.readAll()).trimmed();
    }
    return {};
}

QString Queue()
{
    return qEnvironmentVariable("ORVANE_TEST_PRINT_QUEUE");
}

QString JobFile()
{
    return qEnvironmentVariable("ORVANE_TEST_PRINT_JOB");
}

void ForgetLastJob()
{
    // A test tells that no job was printed by this file being absent after the print.
    QFile::remove(JobFile());
}

bool WaitForJobs(int timeoutMs)
{
    const QByteArray queue = Queue().toUtf8();
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        cups_job_t* jobs = nullptr;
        // Polls every 50 ms until the queue has no active job, and fails once the deadline has
        // passed.
        const int active =
            cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(active, jobs);
        if (active == 0) {
            break;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    const cups_job_t* last = nullptr;
    for (int i = 0; i < count; ++i) {
        // The newest job is the one with the highest id; only its state decides, and earlier jobs
        // do not count.
        if (last == nullptr || jobs[i].id > last->id) {
            last = &jobs[i];
        }
    }
    // False as well when the queue has no job at all.
    const bool completed = last != nullptr && last->state == IPP_JSTATE_COMPLETED;
    cupsFreeJobs(count, jobs);
    return completed;
}

QString PrintedText()
{
    if (!QFile::exists(JobFile())) {
        // The marker returned in place of text makes the test's comparison fail with the reason in
        // its message.
        return u"<no job file "_s + JobFile() + u'>';
    }
    // In layout mode pdftotext keeps blank lines and the blanks that begin a line.
    const Run run =
        RunTool(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, JobFile(), u"-"_s});
    return run.ok ? run.output : u"<pdftotext failed: "_s + run.output + u'>';
}

int PrintedPages()
{
    const Run run = RunTool(u"pdfinfo"_s, {JobFile()});
    static const QRegularExpression pages(u"^Pages:\\s+(\\d+)"_s,
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(run.output);
    // 0 when pdfinfo fails or prints no Pages line.
    return run.ok && match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString SubmittedPageSize()
{
    // The server's spool folder lies beside the job file; a job's document is its d file,
    // named by the job's number.
    const QDir spool(QFileInfo(JobFile()).dir().filePath(u"spool"_s));
    // Sorted by name, and the last one is taken as the document to measure.
    const QFileInfoList documents = spool.entryInfoList({u"d*"_s}, QDir::Files, QDir::Name);
    if (documents.isEmpty()) {
        return u"<no document in "_s + spool.path() + u'>';
    }
    const Run run = RunTool(u"pdfinfo"_s, {documents.back().filePath()});
    static const QRegularExpression size(u"^Page size:\\s+(.*)$"_s,
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = size.match(run.output);
    return run.ok && match.hasMatch() ? match.captured(1).trimmed()
                                      : u"<pdfinfo failed: "_s + run.output + u'>';
}

bool Administer(const QString& program, const QStringList& arguments)
{
    const Run run = RunTool(program, arguments);
    if (!run.ok) {
        // The tool's output is logged, so a failed QVERIFY on this result has its reason beside
        // it.
        qWarning("%s failed: %s", qPrintable(program), qPrintable(run.output));
    }
    return run.ok;
}

StalledServer::StalledServer(bool overTcp)
{
    if (overTcp) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port 0 in the address lets the system choose a free port, which getsockname reads back.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0 ||
            bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listener_, 16) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // On any failure port_ stays 0 and no thread starts.
            return;
        }
        port_ = ntohs(address.sin_port);
        // path_ names the loopback host, so a print sent to it connects over TCP to the port the
        // test sets with ippSetPort.
        path_ = u"127.0.0.1"_s;
    } else {
        if (!folder_.isValid()) {
            return;
        }
        path_ = ListenAt(folder_.filePath(u"stalled.sock"_s), listener_);
        if (path_.isEmpty()) {
            return;
        }
    }
    accepting_ = std::thread([this] {
        // Ends at the connection the destructor makes once it has set stopping_.
        for (;;) {
            // Accepted connections are kept open and never read, so the client waits for an answer
            // that never comes.
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0 && errno == EINTR) {
                continue;
            }
            if (connection < 0) {
                break;
            }
            connections_.push_back(connection);
            // The destructor's wake-up connection is kept in connections_ too, so it is closed
            // with the rest, but it is not counted in accepted_.
            if (stopping_) {
                break;
            }
            ++accepted_;
        }
    });
}

StalledServer::~StalledServer()
{
    if (accepting_.joinable()) {
        stopping_ = true;
        int waking = -1;
        bool woken = false;
        // port_ is nonzero only for the TCP server, so it decides how to connect back.
        if (port_ != 0) {
            waking = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(port_));
            woken = ::connect(waking, reinterpret_cast<const sockaddr*>(&address),
                              sizeof(address)) == 0;
        } else {
            waking = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(path_);
            std::copy(path.begin(), path.end(), address.sun_path);
            woken = ::connect(waking, reinterpret_cast<const sockaddr*>(&address),
                              sizeof(address)) == 0;
        }
        // Should the connection fail, shutting the listener down ends the wait for one as well.
        if (!woken) {
            shutdown(listener_, SHUT_RDWR);
        }
        // Joined before connections_ is read, so no accept can add to it while it is being closed.
        accepting_.join();
        close(waking);
    }
    for (const int connection : connections_) {
        close(connection);
    }
    if (listener_ >= 0) {
        close(listener_);
    }
}

namespace
{

int ConnectLocal(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Same limit as in ListenAt: the path needs room for its ending zero byte.
    if (static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) {
        return -1;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // When socket fails, connection is -1 and is returned as it is.
    if (connection >= 0 &&
        ::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(connection);
        return -1;
    }
    return connection;
}

bool SendAll(int to, const char* bytes, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE, which would end the test process.
        const ssize_t sent = send(to, bytes, size, MSG_NOSIGNAL);
        // A result of 0 counts as a failure too, so the loop cannot spin without sending.
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

SlowLink::SlowLink(std::size_t fastBytes) : fastBytes_(fastBytes)
{
    if (!folder_.isValid()) {
        return;
    }
    path_ = ListenAt(folder_.filePath(u"slow.sock"_s), listener_);
    if (path_.isEmpty()) {
        return;
    }
    accepting_ = std::thread([this] {
        for (;;) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0 && errno == EINTR) {
                continue;
            }
            // After stopping_ is set, the accepted connection is the destructor's wake-up; it is
            // closed here, since it is not kept.
            if (client < 0 || stopping_) {
                if (client >= 0) {
                    close(client);
                }
                break;
            }
            Carry(client);
        }
    });
}

void SlowLink::Carry(int client)
{
    // When the real server cannot be reached, the client is shut down, so its print fails at once.
    const int server = ConnectLocal(qgetenv("CUPS_SERVER"));
    // The lock guards open_ and threads_ against the destructor, which shuts every open socket
    // down.
    const std::lock_guard lock(sockets_);
    // The client goes in open_ even when no server was reached, so the destructor closes it.
    open_.push_back(client);
    if (server < 0) {
        shutdown(client, SHUT_RDWR);
        return;
    }
    open_.push_back(server);
    // Answers: at full speed.
    threads_.emplace_back([client, server] {
        char chunk[4096];
        for (ssize_t got; (got = recv(server, chunk, sizeof chunk, 0)) > 0;) {
            if (!SendAll(client, chunk, static_cast<std::size_t>(got))) {
                break;
            }
        }
        // When the server stops answering, shutting the client down ends the other thread's recv.
        shutdown(client, SHUT_RDWR);
    });
    // Requests: the first bytes at once, then slowly.
    threads_.emplace_back([this, client, server] {
        std::size_t passed = 0;
        char chunk[4096];
        for (;;) {
            // Until fastBytes_ bytes have passed, reads take up to 4096 bytes; after that, 64
            // bytes every 10 ms, about 6.4 kB a second. The count is checked before each read, so
            // with 2048 the first read can still pass 4096 bytes at full speed.
            const std::size_t want = passed < fastBytes_ ? sizeof chunk : 64;
            const ssize_t got = recv(client, chunk, want, 0);
            if (got <= 0 || !SendAll(server, chunk, static_cast<std::size_t>(got))) {
                break;
            }
            if (passed >= fastBytes_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            passed += static_cast<std::size_t>(got);
        }
        // Shutting the server down ends the answering thread's recv as well.
        shutdown(server, SHUT_RDWR);
    });
}

SlowLink::~SlowLink()
{
    if (accepting_.joinable()) {
        stopping_ = true;
        // The wake-up connection ends the blocked accept; if it fails, the listener is shut down
        // for the same effect.
        const int waking = ConnectLocal(QFile::encodeName(path_));
        if (waking < 0) {
            shutdown(listener_, SHUT_RDWR);
        }
        accepting_.join();
        if (waking >= 0) {
            close(waking);
        }
    }
    {
        const std::lock_guard lock(sockets_);
        for (const int socket : open_) {
            // Shutting every socket down ends the carrying threads' blocked recv calls, so the
            // joins below return.
            shutdown(socket, SHUT_RDWR);
        }
    }
    for (std::thread& thread : threads_) {
        thread.join();
    }
    // Closed only after every thread has been joined, so no thread still uses a descriptor that
    // could be reused.
    for (const int socket : open_) {
        close(socket);
    }
    if (listener_ >= 0) {
        close(listener_);
    }
}

int JobState(const QString& title)
{
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, qPrintable(Queue()), 0, CUPS_WHICHJOBS_ALL);
    // Stays 0 when no job has the title; otherwise the newest such job, by id, gives the state.
    int state = 0;
    int newest = 0;
    for (int i = 0; i < count; ++i) {
        if (QString::fromUtf8(jobs[i].title) == title && jobs[i].id > newest) {
            newest = jobs[i].id;
            state = jobs[i].state;
        }
    }
    cupsFreeJobs(count, jobs);
    return state;
}

} // namespace orvane::test_print_server

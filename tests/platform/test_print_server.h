#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// The print server that the ctest fixture `print_server` runs for the tests requiring it (see
// tests/platform/CMakeLists.txt): its queue is the default destination and writes each job to one
// PDF file.
namespace orvane::test_print_server
{

// Empty when the server runs; otherwise the reason it does not, for the test to skip with.
QString Unavailable();
QString Queue();
QString JobFile();

// Removes the last job's output, so that the next one is told apart from it.
void ForgetLastJob();
// Waits until the queue has finished every job; true when the last of them completed.
bool WaitForJobs(int timeoutMs = 30000);
// The text of the last job's document as pdftotext extracts it keeping the layout (each page
// ends with a form feed), or an explanation.
QString PrintedText();
// The number of pages of the last job's document, 0 when there is none.
int PrintedPages();
// The size of the first page of the last document handed to the server, as the program submitted
// it and as pdfinfo gives it ("595 x 842 pts (A4)"), or an explanation. (The queue's filters lay
// what they print out on the queue's paper whatever the document's, so the printed file cannot
// tell.) The server keeps the documents of its jobs for this.
QString SubmittedPageSize();
// Runs one of the print system's administration commands (lpadmin, cupsreject, ...) against the
// server; true on success.
bool Administer(const QString& program, const QStringList& arguments);

// A print server that has stalled: a local socket that accepts every connection and never reads
// or answers. Point the print system at it with cupsSetServer(Path()) on the printing thread.
class StalledServer final
{
public:
    // On a local socket, or on a TCP port of 127.0.0.1 (where the print system may ask for
    // encryption, which a local socket never has).
    explicit StalledServer(bool overTcp = false);
    ~StalledServer();
    StalledServer(const StalledServer&) = delete;
    StalledServer& operator=(const StalledServer&) = delete;

    // Empty when the socket could not be made.
    QString Path() const { return path_; }
    // The TCP port, or 0 on a local socket.
    int Port() const { return port_; }
    // The connections accepted so far.
    int Accepted() const { return accepted_.load(); }

private:
    QTemporaryDir folder_;
    QString path_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<int> accepted_ = 0;
    std::atomic<bool> stopping_ = false;
    std::vector<int> connections_; // the accepting thread's own, closed once it has ended
    std::thread accepting_;
};

// A slow link in front of the print server: a local socket whose connections reach the server,
// each passing its first `fastBytes` to the server at once and the rest 64 bytes every 10 ms (a
// link that is never silent, but slow). Answers come back at full speed.
class SlowLink final
{
public:
    explicit SlowLink(std::size_t fastBytes);
    ~SlowLink();
    SlowLink(const SlowLink&) = delete;
    SlowLink& operator=(const SlowLink&) = delete;

    // Empty when the socket could not be made.
    QString Path() const { return path_; }

private:
    void Carry(int client);

    QTemporaryDir folder_;
    QString path_;
    std::size_t fastBytes_;
    int listener_ = -1;
    std::atomic<bool> stopping_ = false;
    std::mutex sockets_;
    std::vector<int> open_; // every socket of the link, shut when it goes
    std::vector<std::thread> threads_;
    std::thread accepting_;
};

// The state of the last job whose title is `title` on the print server (IPP_JSTATE_...), 0 when
// there is none.
int JobState(const QString& title);

} // namespace orvane::test_print_server

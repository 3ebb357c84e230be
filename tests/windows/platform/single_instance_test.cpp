/*
 * Tests the SingleInstance template, using a small widget that counts its constructions and
 * destructions, and tests EndProgram. To see a real program end, it runs this same executable
 * again as a child process. main picks the mode from the first argument: with kEndProgramChild it
 * runs EndProgramChild under a QCoreApplication, otherwise it runs the test slots under a
 * QApplication. After each slot, cleanup unloads the window, delivers deferred deletions and
 * clears the end handler, so the next slot starts with no window and no handler.
 */
#include "platform/single_instance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace orvane::platform;
using namespace Qt::StringLiterals;

namespace
{

// A one-instance window with contents that a test can change.
class Notes final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Notes)
public:
    // The counters are static and never reset, so the tests compare against values read before
    // they act rather than against absolute counts.
    Notes() : caption(new QLabel(u"initial"_s, this)) { ++created; }
    ~Notes() override { ++destroyed; }

    static Notes& Instance() { return SingleInstance<Notes>::Get(); }

    QLabel* caption;
    static inline int created = 0;
    static inline int destroyed = 0;
};

constexpr char kEndProgramChild[] = "--end-program-child";

// Run as a child process: writes to both streams without a line end, leaves an event pending and
// ends the program from inside an event handler.
int EndProgramChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The zero-delay timer makes the writes and EndProgram(3) run inside an event handler. The
    // parent expects stdout to hold only the first text, so neither the posted nested event nor
    // the line after the call may print, while the text written without a line end must still
    // reach the pipe.
    QTimer::singleShot(0, [] {
        std::fputs("written before the end", stdout);
        std::fputs("and to the errors", stderr);
        QTimer::singleShot(0, [] { std::fputs(" and after it", stdout); });
        EndProgram(3);
        std::fputs(" and after the call", stdout);
    });
    return app.exec();
}

} // namespace

class SingleInstanceTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void theFirstReferenceCreatesTheWindowAndLaterOnesReuseIt();
    void unloadDestroysAndTheNextReferenceStartsAfresh();
    void unloadWithoutAWindowDoesNothing();
    void endProgramCallsTheHandlerAndReturns();
    void endProgramEndsAtOnceKeepingWhatWasWritten();
};

void SingleInstanceTest::cleanup()
{
    SingleInstance<Notes>::Unload();
    // Unload leaves the window alive until a deferred delete runs, as the next test shows, so
    // delivering those events here destroys it before the next slot.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetEndProgramHandler({});
}

void SingleInstanceTest::theFirstReferenceCreatesTheWindowAndLaterOnesReuseIt()
{
    const int createdBefore = Notes::created;
    QVERIFY(!SingleInstance<Notes>::Exists());
    Notes& first = Notes::Instance();
    QVERIFY(SingleInstance<Notes>::Exists());
    Notes& second = Notes::Instance();
    QCOMPARE(&first, &second);
    QCOMPARE(Notes::created, createdBefore + 1);
}

void SingleInstanceTest::unloadDestroysAndTheNextReferenceStartsAfresh()
{
    Notes& window = Notes::Instance();
    window.caption->setText(u"changed"_s);
    window.show();
    QPointer<Notes> old(&window);
    const int destroyedBefore = Notes::destroyed;

    SingleInstance<Notes>::Unload();
    QVERIFY(!SingleInstance<Notes>::Exists());
    // Just after Unload the old window is hidden but still exists; QTRY_VERIFY spins the event
    // loop until its deferred deletion runs.
    QVERIFY(!old.isNull() && old->isHidden());
    QTRY_VERIFY(old.isNull());
    QCOMPARE(Notes::destroyed, destroyedBefore + 1);

    Notes& fresh = Notes::Instance();
    QCOMPARE(fresh.caption->text(), u"initial"_s);
    QVERIFY(fresh.isHidden());
}

void SingleInstanceTest::unloadWithoutAWindowDoesNothing()
{
    const int destroyedBefore = Notes::destroyed;
    SingleInstance<Notes>::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Notes::destroyed, destroyedBefore);
    QVERIFY(!SingleInstance<Notes>::Exists());
}

void SingleInstanceTest::endProgramCallsTheHandlerAndReturns()
{
    QList<int> statuses;
    // With a handler set, EndProgram passes the status to it and returns, so the test process
    // survives both calls.
    SetEndProgramHandler([&statuses](int status) { statuses.append(status); });
    EndProgram(0);
    EndProgram(2);
    QCOMPARE(statuses, (QList<int>{0, 2}));
}

void SingleInstanceTest::endProgramEndsAtOnceKeepingWhatWasWritten()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kEndProgramChild)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 3);
    QCOMPARE(child.readAllStandardOutput(), QByteArray("written before the end"));
    QCOMPARE(child.readAllStandardError(), QByteArray("and to the errors"));
}

int main(int argc, char** argv)
{
    // The flag is checked before any QApplication is built, so the child runs with only a
    // QCoreApplication.
    if (argc > 1 && qstrcmp(argv[1], kEndProgramChild) == 0) {
        return EndProgramChild(argc, argv);
    }
    QApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_instance_test.moc"

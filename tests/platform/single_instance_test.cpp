/*
 * Tests SingleInstance, which makes a window on the first Instance call and reuses it until
 * Unload, and tests the functions that end the program. Notes and Sheet record their destruction
 * in DestroyedWindows, so tests can see when windows go and in what order. Cleanup unloads both
 * windows, delivers the deferred deletes and clears the end-program handler, so each test starts
 * with no window. When given kEndProgramChild, the same executable runs as a child process, which
 * lets one test watch EndProgram end a real process.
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

// The windows destroyed, by object name, in the order they went.
QStringList& DestroyedWindows()
{
    // A function-local static shared by both windows and by every test; a test clears it before
    // the part it checks.
    static QStringList destroyed;
    return destroyed;
}

// A one-instance window with contents that a test can change.
class Notes final : public QWidget, public SingleInstance<Notes>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Notes)
public:
    ~Notes() override
    {
        // The count rises only here, so it covers every Notes destroyed in the whole run.
        ++destroyed;
        DestroyedWindows().append(objectName());
    }

    QLabel* caption;
    // Both counts span the whole run, so tests compare with the value they read before acting.
    static inline int created = 0;
    static inline int destroyed = 0;

private:
    // Private, with SingleInstance<Notes> as friend, so a Notes is made only through Instance; a
    // new one always starts with the caption "initial".
    Notes() : caption(new QLabel(u"initial"_s, this))
    {
        setObjectName(u"Notes"_s);
        ++created;
    }
    friend class SingleInstance<Notes>;
};

// A second one-instance window.
class Sheet final : public QWidget, public SingleInstance<Sheet>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Sheet)
public:
    ~Sheet() override { DestroyedWindows().append(objectName()); }

private:
    Sheet() { setObjectName(u"Sheet"_s); }
    friend class SingleInstance<Sheet>;
};

constexpr char kEndProgramChild[] = "--end-program-child";

// Run as a child process: writes to both streams without a line end, leaves an event pending and
// ends the program from inside an event handler.
int EndProgramChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The work runs from a timer, so EndProgram is called from inside an event handler of a
    // running loop.
    QTimer::singleShot(0, [] {
        std::fputs("written before the end", stdout);
        std::fputs("and to the errors", stderr);
        // Queued before EndProgram; the parent expects this text never to appear.
        QTimer::singleShot(0, [] { std::fputs(" and after it", stdout); });
        EndProgram(3);
        // Reached only if EndProgram returned; the parent expects this text not to appear either.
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
    void unloadAllWindowsDestroysEveryLoadedWindowLastLoadedFirst();
    void endProgramCallsTheHandlerAndReturns();
    void endProgramEndsAtOnceKeepingWhatWasWritten();
};

void SingleInstanceTest::cleanup()
{
    SingleInstance<Notes>::Unload();
    SingleInstance<Sheet>::Unload();
    // Delivers the deferred deletes now, so a window unloaded here is destroyed before the next
    // test counts.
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
    // Unload hides the window at once, but its deletion is deferred, so the pointer still holds
    // until QTRY_VERIFY spins the event loop.
    QVERIFY(!old.isNull() && old->isHidden());
    QTRY_VERIFY(old.isNull());
    QCOMPARE(Notes::destroyed, destroyedBefore + 1);

    Notes& fresh = Notes::Instance();
    // The fresh window has the constructor's caption rather than "changed", and it is hidden like
    // any new window.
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

void SingleInstanceTest::unloadAllWindowsDestroysEveryLoadedWindowLastLoadedFirst()
{
    // Notes is loaded, unloaded and loaded again after Sheet: it is the last loaded.
    Notes::Instance();
    Sheet::Instance().show();
    Notes::Unload();
    // The first Notes is destroyed here, so the clear below leaves only the windows loaded now to
    // be recorded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Notes::Instance().show();
    DestroyedWindows().clear();

    UnloadAllWindows();
    // Destroyed by the time it returns, each once.
    QCOMPARE(DestroyedWindows(), (QStringList{u"Notes"_s, u"Sheet"_s}));
    QVERIFY(!Notes::Exists());
    QVERIFY(!Sheet::Exists());

    // The next reference makes a fresh window, and a second call finds nothing left to unload.
    QCOMPARE(Notes::Instance().caption->text(), u"initial"_s);
    DestroyedWindows().clear();
    UnloadAllWindows();
    // The second call must destroy nothing, since the record holds Notes only once.
    UnloadAllWindows();
    QCOMPARE(DestroyedWindows(), QStringList{u"Notes"_s});
}

void SingleInstanceTest::endProgramCallsTheHandlerAndReturns()
{
    QList<int> statuses;
    SetEndProgramHandler([&statuses](int status) { statuses.append(status); });
    // With a handler set, EndProgram hands it the status and returns, so both calls are recorded
    // in order.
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
    // The output holds just the text written before EndProgram: what was written without a line
    // end is kept, and nothing written after the call appears.
    QCOMPARE(child.readAllStandardOutput(), QByteArray("written before the end"));
    QCOMPARE(child.readAllStandardError(), QByteArray("and to the errors"));
}

int main(int argc, char** argv)
{
    // The child mode is chosen before any application object exists, because EndProgramChild makes
    // its own QCoreApplication.
    if (argc > 1 && qstrcmp(argv[1], kEndProgramChild) == 0) {
        return EndProgramChild(argc, argv);
    }
    QApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_instance_test.moc"

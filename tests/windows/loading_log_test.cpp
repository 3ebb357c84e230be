// What went wrong in loading, logged in orvane.loading when the user asks for it: the file and the
// system's reason, beside the message box or note the user is shown anyway.

#include "log_recorder.h"
#include "platform/logging.h"
#include "platform/message_box.h"
#include "platform/text_box.h"
#include "read_failure.h"
#include "window_test_support.h"
#include "windows/solve_viewer.h"
#include "windows/startup.h"
#include "windows/title_screen.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <optional>

using orvane::database::CollectionId;
using orvane::testing::BlankFilled;
using orvane::testing::WindowTestScope;
using namespace orvane::windows;
using namespace Qt::StringLiterals;
using orvane::testing::Logged;
using orvane::testing::StartRecordingLog;
using orvane::testing::StopRecordingLog;

namespace
{

enum class Failure { MissingDataFile, IndexCutShort, SolvePastTheEndOfItsFile };

// Brings about the failure in a database made for it, as a user would meet it.
void BringAbout(Failure failure, WindowTestScope& scope)
{
    auto& database = scope.Database();
    switch (failure) {
    case Failure::MissingDataFile:
        database.AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
        database.Remove("ibm_a-k.db");
        QVERIFY(!StartUp());
        break;
    case Failure::IndexCutShort: {
        database.AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("a"));
        for (int i = 0; i < 100; ++i) {
            database.AddSolve(CollectionId::LtoZ, "Lima " + std::to_string(i), BlankFilled("l"));
        }
        QVERIFY(StartUp());
        Form4& titleScreen = Form4::Instance();
        QVERIFY(QTest::qWaitForWindowActive(&titleScreen));
        // The disk gives the first 1000 bytes of the L to Z index, then fails.
        const orvane::testing::ReadFailure cut(database.Db("ibm_l-z.map"), 1000);
        QTest::keyClick(titleScreen.Command2, Qt::Key_Return);
        break;
    }
    case Failure::SolvePastTheEndOfItsFile:
        // One block in the index, of which the data file holds 100 bytes.
        database.AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
        database.Write("ibm_a-k.db", database.Read("ibm_a-k.db").substr(0, 100));
        QVERIFY(orvane::testing::EnterProgram());
        OpenTitle(u"Alpha"_s, CollectionId::AtoK);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Failure)

class LoadingLogTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failureIsLoggedOnlyWhenAsked_data();
    void failureIsLoggedOnlyWhenAsked();
};

void LoadingLogTest::init()
{
    StartRecordingLog();
}

void LoadingLogTest::cleanup()
{
    StopRecordingLog();
}

void LoadingLogTest::failureIsLoggedOnlyWhenAsked_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("logged"); // what the one message holds; none when empty
    const struct {
        const char* name;
        Failure failure;
        QString logged;
    } failures[] = {
        {"a database file missing at the start", Failure::MissingDataFile,
         u"db/ibm_a-k.db: No such file or directory"_s},
        {"an index the disk cuts short", Failure::IndexCutShort,
         u"ibm_l-z.map: Input/output error"_s},
        {"a solve past the end of its data file", Failure::SolvePastTheEndOfItsFile,
         u"the solve of \"Alpha\" in collection 1 could not be read whole: "
         u"ibm_a-k.db: block 1 of 1: past the end of the file"_s},
    };
    for (const auto& [name, failure, logged] : failures) {
        QTest::addRow("%s, not asked", name) << failure << QString() << QString();
        QTest::addRow("%s, asked", name) << failure << u"orvane.*.debug=true"_s << logged;
        QTest::addRow("%s, printing asked", name)
            << failure << u"orvane.printing.debug=true"_s << QString();
    }
}

void LoadingLogTest::failureIsLoggedOnlyWhenAsked()
{
    QFETCH(Failure, failure);
    QFETCH(QString, rules);
    QFETCH(QString, logged);
    WindowTestScope scope;
    QLoggingCategory::setFilterRules(rules);

    BringAbout(failure, scope);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The user is told in any case: a message box, or the note under the solve.
    QVERIFY(!orvane::platform::message_box_recorder::Shown().isEmpty() ||
            Form3::Instance().Text1->Text().contains(u"Couldn't load solve"_s));

    if (logged.isEmpty()) {
        QCOMPARE(Logged().size(), 0);
        return;
    }
    QCOMPARE(Logged().size(), 1);
    QCOMPARE(Logged().front().category, u"orvane.loading"_s);
    QVERIFY2(Logged().front().text.contains(logged), qPrintable(Logged().front().text));
}

ORVANE_LOGGING_TEST_MAIN(LoadingLogTest)

#include "loading_log_test.moc"

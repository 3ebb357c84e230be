// The program's command line: its own options among the toolkit's, and --database DIR, which
// starts the program on the database in DIR, or ends it with the start-up message when DIR holds
// none.

#include "platform/list_box.h"
#include "platform/message_box.h"
#include "window_test_support.h"
#include "windows/command_line.h"
#include "windows/main_window.h"
#include "windows/startup.h"

#include <QDir>
#include <QTest>

using orvane::database::CollectionId;
using orvane::testing::FixtureDatabase;
using orvane::testing::WindowTestScope;
using orvane::windows::CommandLine;
using orvane::windows::Form1;
namespace recorder = orvane::platform::message_box_recorder;

Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void databaseFolderIsWhereTheProgramReads();
    void databaseFolderWithoutDatabaseShowsStartUpMessage();
    void databaseFolderThatIsNoFolderIsRefused();
};

void CommandLineTest::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("databaseDir");
    QTest::addColumn<QStringList>("toolkitArgs"); // after the program's name
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("error");

    using A = CommandLine::Action;
    const QStringList none;
    QTest::newRow("nothing") << none << A::Run << QString() << none << QString() << QString();
    QTest::newRow("-d DIR") << QStringList{"-d", "games"} << A::Run << "games" << none << QString()
                            << QString();
    QTest::newRow("--database DIR")
        << QStringList{"--database", "-odd"} << A::Run << "-odd" << none << QString() << QString();
    QTest::newRow("--database=DIR")
        << QStringList{"--database=a b"} << A::Run << "a b" << none << QString() << QString();
    QTest::newRow("toolkit options keep their values, the style apart")
        << QStringList{"-platform",     "offscreen", "-d",     "x",
                       "-style=fusion", "--reverse", "-title", "--help"}
        << A::Run << "x" << QStringList{"-platform", "offscreen", "--reverse", "-title", "--help"}
        << "fusion" << QString();
    QTest::newRow("help") << QStringList{"--help"} << A::Help << QString() << none << QString()
                          << QString();
    QTest::newRow("-h beside --version")
        << QStringList{"--version", "-h"} << A::Help << QString() << none << QString() << QString();
    QTest::newRow("version after a toolkit option")
        << QStringList{"-style", "fusion", "--version"} << A::Version << QString() << none
        << "fusion" << QString();
    QTest::newRow("-- at the end")
        << QStringList{"--"} << A::Run << QString() << none << QString() << QString();
    QTest::newRow("unknown option")
        << QStringList{"--help", "--frobnicate"} << A::Error << QString() << none << QString()
        << "unknown option '--frobnicate'; see 'orvane --help'";
    QTest::newRow("unknown short option")
        << QStringList{"-x"} << A::Error << QString() << none << QString()
        << "unknown option '-x'; see 'orvane --help'";
    QTest::newRow("-d without a folder")
        << QStringList{"-d"} << A::Error << QString() << none << QString()
        << "the option -d needs a folder; see 'orvane --help'";
    QTest::newRow("--database= with nothing")
        << QStringList{"--database="} << A::Error << QString() << none << QString()
        << "the option --database needs a folder; see 'orvane --help'";
    QTest::newRow("-d with an empty folder name")
        << QStringList{"-d", ""} << A::Error << QString() << none << QString()
        << "the option -d needs a folder; see 'orvane --help'";
    QTest::newRow("toolkit option without its value")
        << QStringList{"-platform"} << A::Error << QString() << none << QString()
        << "the option -platform needs a value; see 'orvane --help'";
    QTest::newRow("a word that is no option")
        << QStringList{"games"} << A::Error << QString() << none << QString()
        << "unexpected argument 'games'; see 'orvane --help'";
    QTest::newRow("a word after --")
        << QStringList{"--", "-d"} << A::Error << QString() << none << QString()
        << "unexpected argument '-d'; see 'orvane --help'";
}

void CommandLineTest::parse()
{
    QFETCH(QStringList, args);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, databaseDir);
    QFETCH(QStringList, toolkitArgs);
    QFETCH(QString, style);
    QFETCH(QString, error);

    std::vector<std::string> argv{"/usr/bin/orvane"};
    for (const QString& arg : args) {
        argv.push_back(arg.toStdString());
    }
    const CommandLine line = orvane::windows::ParseCommandLine(argv);

    QCOMPARE(line.action, action);
    QCOMPARE(QString::fromStdString(line.error), error);
    if (action == CommandLine::Action::Error) {
        return;
    }
    QCOMPARE(QString::fromStdString(line.databaseDir), databaseDir);
    QCOMPARE(QString::fromStdString(line.style), style);
    QStringList toolkit;
    for (const std::string& arg : line.toolkitArguments) {
        toolkit.append(QString::fromStdString(arg));
    }
    QCOMPARE(toolkit, QStringList{"/usr/bin/orvane"} + toolkitArgs);
}

void CommandLineTest::databaseFolderIsWhereTheProgramReads()
{
    // The current directory holds a database of its own, which must not be the one read.
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Here", orvane::testing::BlankFilled("h"));
    FixtureDatabase elsewhere;
    elsewhere.AddSolve(CollectionId::AtoK, "Elsewhere", orvane::testing::BlankFilled("e"));
    elsewhere.AddSolve(CollectionId::LtoZ, "Yonder", orvane::testing::BlankFilled("y"));

    QCOMPARE(orvane::windows::UseDatabaseFolder(elsewhere.Root().string()), std::string());
    QVERIFY(orvane::testing::EnterProgram());

    Form1& main = Form1::Instance();
    QCOMPARE(main.List1->ListCount(), 1);
    QCOMPARE(main.List1->List(0), QStringLiteral("Elsewhere"));
    QCOMPARE(main.List2->ListCount(), 1);
    QCOMPARE(main.List2->List(0), QStringLiteral("Yonder"));
    QVERIFY(recorder::Shown().isEmpty());
}

void CommandLineTest::databaseFolderWithoutDatabaseShowsStartUpMessage()
{
    WindowTestScope scope;
    const QString empty = QDir(QString::fromStdString(scope.Database().Root().string()))
                              .filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));

    QCOMPARE(orvane::windows::UseDatabaseFolder(empty.toStdString()), std::string());
    QVERIFY(!orvane::windows::StartUp());

    const auto shown = recorder::Shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.startsWith(QStringLiteral("Can't find required library files!")));
    QCOMPARE(scope.EndedWith(), QList<int>{1});
    QCOMPARE(orvane::testing::VisibleWindows(), QStringList());
}

void CommandLineTest::databaseFolderThatIsNoFolderIsRefused()
{
    WindowTestScope scope;
    const std::string before = QDir::currentPath().toStdString();
    const std::string missing = (scope.Database().Root() / "missing").string();
    const std::string file = scope.Database().Db("ibm_a-k.map").string();

    QCOMPARE(orvane::windows::UseDatabaseFolder(missing),
             "there is no database folder '" + missing + "'");
    QCOMPARE(orvane::windows::UseDatabaseFolder(file),
             "the database folder '" + file + "' is not a folder");
    QCOMPARE(QDir::currentPath().toStdString(), before);
}

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"

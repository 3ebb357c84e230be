// The program's command line: its own options among the toolkit's, and where the database is
// looked for: --database DIR, which starts the program on the database in DIR, or ends it with
// the start-up message when DIR holds none; without it db in the current directory, then the
// user's and the system's data folders.

#include "catalogue/ansi_text.h"
#include "database/collections.h"
#include "platform/list_box.h"
#include "platform/message_box.h"
#include "window_test_support.h"
#include "windows/command_line.h"
#include "windows/database_location.h"
#include "windows/main_window.h"
#include "windows/startup.h"

#include <QDir>
#include <QTest>
#include <climits>
#include <filesystem>
#include <fstream>

using orvane::database::CollectionId;
using orvane::testing::FixtureDatabase;
using orvane::testing::WindowTestScope;
using orvane::windows::CommandLine;
using orvane::windows::Form1;
namespace recorder = orvane::platform::message_box_recorder;

// Registering CommandLine::Action with the meta-type system lets QTest::addColumn and QFETCH carry
// it as a data column; without this the data-driven parse test does not build.
Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest final : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs each slot without the _data suffix once per row of the table that its _data slot
    // fills.
    void parse_data();
    void parse();
    void databaseLookup_data();
    void databaseLookup();
    void databaseFolderIsWhereTheProgramReads();
    void databaseFolderWithoutDatabaseShowsStartUpMessage();
    void databaseFolderThatIsNoFolderIsRefused();
};

// Each row gives the words after the program's name and what ParseCommandLine should make of them.
// The error column is empty except on Error rows, where only the action and the error are
// compared.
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
    // The toolkit's options keep their order and values ("-platform offscreen"), while -d x and
    // -style=fusion are taken out into their own columns. "-title" takes "--help" as its value, so
    // the action stays Run rather than Help.
    QTest::newRow("toolkit options keep their values, the style apart")
        << QStringList{"-platform",     "offscreen", "-d",     "x",
                       "-style=fusion", "--reverse", "-title", "--help"}
        << A::Run << "x" << QStringList{"-platform", "offscreen", "--reverse", "-title", "--help"}
        << "fusion" << QString();
    QTest::newRow("help") << QStringList{"--help"} << A::Help << QString() << none << QString()
                          << QString();
    // Even with --version before it, -h makes the action Help.
    QTest::newRow("-h beside --version")
        << QStringList{"--version", "-h"} << A::Help << QString() << none << QString() << QString();
    // The style given as two words ("-style fusion") is still taken out, and --version after it
    // gives Version.
    QTest::newRow("version after a toolkit option")
        << QStringList{"-style", "fusion", "--version"} << A::Version << QString() << none
        << "fusion" << QString();
    QTest::newRow("-- at the end")
        << QStringList{"--"} << A::Run << QString() << none << QString() << QString();
    // One unknown option turns the whole line into Error, even after --help.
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
    // An empty word after -d is refused in the same way as no word at all.
    QTest::newRow("-d with an empty folder name")
        << QStringList{"-d", ""} << A::Error << QString() << none << QString()
        << "the option -d needs a folder; see 'orvane --help'";
    QTest::newRow("toolkit option without its value")
        << QStringList{"-platform"} << A::Error << QString() << none << QString()
        << "the option -platform needs a value; see 'orvane --help'";
    QTest::newRow("a word that is no option")
        << QStringList{"games"} << A::Error << QString() << none << QString()
        << "unexpected argument 'games'; see 'orvane --help'";
    // After "--", even "-d" counts as a plain word, and no plain word is accepted.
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

    // ParseCommandLine takes the whole argv, so a program path leads it. The toolkit arguments
    // that come back keep that first word, which is why the expected list is prefixed with it
    // below.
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

// Folders of a lookup under one temporary folder: "cwd" is the current directory, "home" the
// user's data folder ($XDG_DATA_HOME), "sys1" and "sys2" the system's ($XDG_DATA_DIRS), "given"
// a folder for -d. A database folder is named by its path under them ("cwd/db", "home/orvane/DB").
class LookupFolders final
{
public:
    // The current directory and both XDG variables are saved before the body changes them, so the
    // destructor can put them back. The five folders sit under the fixture's root, and the user's
    // and system's data folders are pointed at them.
    LookupFolders()
        : previousDirectory_(QDir::currentPath()), previousHome_(qgetenv("XDG_DATA_HOME")),
          previousDirs_(qgetenv("XDG_DATA_DIRS"))
    {
        for (const char* folder : {"cwd", "home", "sys1", "sys2", "given"}) {
            std::filesystem::create_directories(Path(QLatin1String(folder)));
        }
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Path(QStringLiteral("home")).string()));
        // XDG_DATA_DIRS is a colon-separated list read in order. Setting it this way puts sys1
        // before sys2, which the "in their order" row relies on.
        qputenv("XDG_DATA_DIRS",
                QByteArray::fromStdString(Path(QStringLiteral("sys1")).string() + ":" +
                                          Path(QStringLiteral("sys2")).string()));
        // The current directory changes last, to "cwd", so a relative "db" resolves under the
        // temporary folder.
        QDir::setCurrent(QString::fromStdString(Path(QStringLiteral("cwd")).string()));
    }
    // The body runs before base_ is destroyed, so the current directory has left the fixture's
    // folder by then.
    ~LookupFolders()
    {
        QDir::setCurrent(previousDirectory_);
        qputenv("XDG_DATA_HOME", previousHome_);
        qputenv("XDG_DATA_DIRS", previousDirs_);
        // qgetenv gives an empty value both for an unset variable and for an empty one. In either
        // case the variable ends unset rather than set to an empty string.
        if (previousHome_.isEmpty()) {
            qunsetenv("XDG_DATA_HOME");
        }
        if (previousDirs_.isEmpty()) {
            qunsetenv("XDG_DATA_DIRS");
        }
    }
    LookupFolders(const LookupFolders&) = delete;
    LookupFolders& operator=(const LookupFolders&) = delete;

    // Path(QString()) is the root itself with a trailing separator, which databaseLookup uses in
    // place of "@".
    std::filesystem::path Path(const QString& relative) const
    {
        return base_.Root() / relative.toStdString();
    }
    // A database folder with its four files, less the file named after '-'
    // ("home/orvane/db-ibm_a-k.db"), or none for a '-' alone ("cwd/db-").
    void AddDatabase(const QString& layout) const
    {
        // The folder is the part before the first '-': "home/orvane/db-ibm_a-k.db" gives
        // "home/orvane/db". section(1) then keeps everything after that '-', so "ibm_a-k.db" stays
        // whole even though it holds a '-' of its own.
        const std::filesystem::path folder = Path(layout.section(QLatin1Char('-'), 0, 0));
        std::filesystem::create_directories(folder);
        // A layout ending in '-' ("cwd/db-") leaves the folder empty. A layout without '-' gets
        // all four files, because section(1) is empty and matches no file name.
        if (layout.endsWith(QLatin1Char('-'))) {
            return;
        }
        for (const char* file : {"ibm_a-k.map", "ibm_a-k.db", "ibm_l-z.map", "ibm_l-z.db"}) {
            if (layout.section(QLatin1Char('-'), 1) != QLatin1String(file)) {
                // The files are created empty; the rows that find a database expect such a folder
                // to count as usable.
                std::ofstream(folder / file).flush();
            }
        }
    }

private:
    FixtureDatabase base_;
    QString previousDirectory_;
    QByteArray previousHome_;
    QByteArray previousDirs_;
};

void CommandLineTest::databaseLookup_data()
{
    QTest::addColumn<QStringList>("databases"); // database folders, as LookupFolders names them
    QTest::addColumn<QString>("option");        // -d DIR under the temporary folder; empty: none
    QTest::addColumn<QString>("found");         // the database folder used; empty: none usable
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QStringList>("report"); // standard error's lines, "@" for the temporary folder

    // '@' is replaced by the temporary folder's path. The advice names the user's data folder,
    // which LookupFolders points at "home".
    const QString howTo = QStringLiteral("orvane: to give the program a database, start it with -d "
                                         "DIR (the folder that holds db, or "
                                         "db itself), or copy the db folder to @/home/orvane/");
    const QStringList none;
    QTest::newRow("db in the current directory comes first")
        << QStringList{"cwd/db", "home/orvane/db", "sys1/orvane/db"} << QString() << "cwd/db"
        << false << none;
    QTest::newRow("then the user's data folder") << QStringList{"home/orvane/db", "sys2/orvane/db"}
                                                 << QString() << "home/orvane/db" << false << none;
    // Only rows found in a system data folder expect shared to be true.
    QTest::newRow("then the system's data folders in their order, only read")
        << QStringList{"sys2/orvane/db", "sys1/orvane/db"} << QString() << "sys1/orvane/db" << true
        << none;
    QTest::newRow("a DB folder copied from a disc")
        << QStringList{"cwd/DB"} << QString() << "cwd/DB" << false << none;
    QTest::newRow("-d names the folder that holds db")
        << QStringList{"cwd/db", "given/db"} << "given"
        << "given/db" << false << none;
    QTest::newRow("-d names the db folder itself") << QStringList{"given/db"} << "given/db/"
                                                   << "given/db" << false << none;
    QTest::newRow("-d names a DB folder itself") << QStringList{"given/DB"} << "given/DB"
                                                 << "given/DB" << false << none;
    // With -d, the cwd and home databases are not looked at, and the report names only given/db.
    QTest::newRow("-d is the only folder looked at")
        << QStringList{"cwd/db", "home/orvane/db"} << "given" << QString() << false
        << QStringList{"orvane: @/given/db: no such folder", howTo};
    QTest::newRow("no database anywhere")
        << none << QString() << QString() << false
        << QStringList{"orvane: @/cwd/db: no such folder",
                       "orvane: @/home/orvane/db: no such folder",
                       "orvane: @/sys1/orvane/db: no such folder",
                       "orvane: @/sys2/orvane/db: no such folder", howTo};
    // home/orvane/db lacks ibm_l-z.map. The lookup stops there rather than going on to sys1, and
    // the report says that this folder is the one used.
    QTest::newRow("a damaged database is reported, not passed over")
        << QStringList{"home/orvane/db-ibm_l-z.map", "sys1/orvane/db"} << QString() << QString()
        << false
        << QStringList{"orvane: @/cwd/db: no such folder",
                       "orvane: @/home/orvane/db: ibm_l-z.map: No such file or directory",
                       "orvane: @/home/orvane/db is the first database folder found, so it is the "
                       "one used: put the database's four files in it, or start the program with "
                       "-d DIR (the folder that holds db, or db itself)"};
    // The empty cwd/db reports its first missing file, ibm_a-k.map. Because the folder lies under
    // the current directory, the advice adds starting the program from another folder.
    QTest::newRow("an empty db in the current directory hides a good one")
        << QStringList{"cwd/db-", "home/orvane/db"} << QString() << QString() << false
        << QStringList{"orvane: @/cwd/db: ibm_a-k.map: No such file or directory",
                       "orvane: @/cwd/db is the first database folder found, so it is the one "
                       "used: put the database's four files in it, start the program with -d DIR "
                       "(the folder that holds db, or db itself), or start it from another folder"};
    QTest::newRow("-d names a damaged database")
        << QStringList{"given/db-ibm_a-k.db", "home/orvane/db"} << "given" << QString() << false
        << QStringList{"orvane: @/given/db: ibm_a-k.db: No such file or directory",
                       "orvane: @/given/db is the database folder given with -d: put the "
                       "database's four files in it, or give another folder"};
}

// Each row runs the lookup, puts its result to use and then checks the files of the database now
// in use. A usable result must come from the expected folder; an unusable one must give the
// expected report.
void CommandLineTest::databaseLookup()
{
    QFETCH(QStringList, databases);
    QFETCH(QString, option);
    QFETCH(QString, found);
    QFETCH(bool, shared);
    QFETCH(QStringList, report);

    const LookupFolders folders;
    for (const QString& database : databases) {
        folders.AddDatabase(database);
    }
    // The trailing separator from Path(QString()) survives lexically_normal. chopped(1) drops it,
    // so "@/cwd" becomes the root followed by "/cwd".
    const std::string base = folders.Path(QString()).lexically_normal().string();
    const std::string given = option.isEmpty() ? std::string() : folders.Path(option).string();

    const auto lookup = orvane::windows::FindDatabase(given);
    // Neither step fails even when no database is found; a missing database shows up only as
    // unusable files and the report.
    QCOMPARE(QString::fromStdString(lookup.error), QString());
    QCOMPARE(orvane::windows::UseDatabase(lookup), std::string());
    std::string failure;
    const bool usable = orvane::database::CheckDatabaseFiles({}, &failure);
    QCOMPARE(usable, !found.isEmpty());
    if (usable) {
        QCOMPARE(lookup.tried.back(), folders.Path(found));
        QCOMPARE(lookup.shared, shared);
        // equivalent compares the folders themselves, so two spellings of one path still match.
        // The current directory must now be the parent of the database folder that was found.
        QVERIFY(std::filesystem::equivalent(std::filesystem::current_path(),
                                            folders.Path(found).parent_path()));
        return;
    }
    QString expected = report.join(QLatin1Char('\n')) + QLatin1Char('\n');
    expected.replace(QLatin1Char('@'), QString::fromStdString(base).chopped(1));
    QCOMPARE(QString::fromStdString(orvane::windows::MissingDatabaseReport(lookup, failure)),
             expected);
}

// The scope's own database holds "Here". Giving FindDatabase the other fixture's root must fill
// both lists from that fixture instead, with no message box shown.
void CommandLineTest::databaseFolderIsWhereTheProgramReads()
{
    // The current directory holds a database of its own, which must not be the one read.
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Here", orvane::testing::BlankFilled("h"));
    FixtureDatabase elsewhere;
    elsewhere.AddSolve(CollectionId::AtoK, "Elsewhere", orvane::testing::BlankFilled("e"));
    elsewhere.AddSolve(CollectionId::LtoZ, "Yonder", orvane::testing::BlankFilled("y"));

    const auto lookup = orvane::windows::FindDatabase(elsewhere.Root().string());
    QCOMPARE(orvane::windows::UseDatabase(lookup), std::string());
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
    // An empty folder inside the scope's database root is given as the database folder.
    const QString empty = QDir(QString::fromStdString(scope.Database().Root().string()))
                              .filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));

    const auto lookup = orvane::windows::FindDatabase(empty.toStdString());
    QCOMPARE(orvane::windows::UseDatabase(lookup), std::string());
    // An empty folder given as the database is accepted by FindDatabase and UseDatabase. StartUp
    // then fails with one message, an exit code of 1 and no window left visible.
    QVERIFY(!orvane::windows::StartUp());

    const auto shown = recorder::Shown();
    QCOMPARE(shown.size(), 1);
    // The expected text goes through FromAnsi, as the text shown in the box does.
    QCOMPARE(shown[0].text, orvane::catalogue::FromAnsi(orvane::database::kMissingFilesMessage));
    QCOMPARE(scope.EndedWith(), QList<int>{1});
    QCOMPARE(orvane::testing::VisibleWindows(), QStringList());
}

// A missing path, a plain file, a path that is too long and a symlink loop are each refused with
// their own wording. The current directory stays as it was.
void CommandLineTest::databaseFolderThatIsNoFolderIsRefused()
{
    WindowTestScope scope;
    const std::string before = QDir::currentPath().toStdString();
    const std::string missing = (scope.Database().Root() / "missing").string();
    const std::string file = scope.Database().Db("ibm_a-k.map").string();

    QCOMPARE(orvane::windows::FindDatabase(missing).error,
             "there is no database folder '" + missing + "'");
    QCOMPARE(orvane::windows::FindDatabase(file).error,
             "the database folder '" + file + "' is not a folder");
    // A folder the system cannot reach by the path given: its reason, not "there is none".
    std::string tooLong = scope.Database().Root().string();
    // Each "/." keeps naming the same folder but lengthens the path. The loop stops at the first
    // length above PATH_MAX, so opening the path fails with ENAMETOOLONG, whose system text is
    // "File name too long".
    while (tooLong.size() <= PATH_MAX) {
        tooLong += "/.";
    }
    QCOMPARE(orvane::windows::FindDatabase(tooLong).error,
             "the database folder '" + tooLong + "' cannot be opened: File name too long");
    const std::filesystem::path loop = scope.Database().Root() / "loop";
    // The relative target "loop" resolves to the link itself, so opening it fails with ELOOP, "Too
    // many levels of symbolic links".
    std::filesystem::create_symlink("loop", loop);
    QCOMPARE(orvane::windows::FindDatabase(loop.string()).error,
             "the database folder '" + loop.string() +
                 "' cannot be opened: Too many levels of symbolic links");
    QCOMPARE(QDir::currentPath().toStdString(), before);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"

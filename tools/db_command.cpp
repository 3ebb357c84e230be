/*
 * The orvane-db command-line tool. RunDbTool picks a command from the first argument, parses the
 * rest with Parse and runs pack, unpack, list or show; grep gets the raw arguments. Usage problems
 * are thrown as UsageError and become one line with kExitUsage, and running out of memory becomes
 * kExitFailed. Titles and texts pass between UTF-8 and Windows-1252 unless --bytes is given.
 * CheckedOutput keeps the first failure writing standard output, so the command can report it with
 * the system's reason at the end.
 */
#include "db_command.h"

#include "database/database_files.h"
#include "database/index_reader.h"
#include "database/index_record.h"
#include "database_index.h"
#include "database_packer.h"
#include "solve_grep.h"
#include "solve_show.h"
#include "source_layout.h"
#include "utf8_text.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace orvane::tools
{
namespace
{

using database::CollectionId;

constexpr std::string_view kProgram = "orvane-db: ";

struct CommandLine {
    std::string command;
    std::vector<std::string> positional;
    // std::less<> lets find take a string literal without building a std::string.
    std::map<std::string, std::string, std::less<>> options;
    // --bytes: titles and texts pass as the database's Windows-1252 bytes, not as UTF-8.
    bool bytes = false;
};

// A command line that does not fit its command; answered in one line that points to the help.
class UsageError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Splits the arguments after the command into positional ones and the options it takes: --bytes,
// and those of `known`, each of which has a value ("--root DIR" or "--root=DIR"). "--" ends the
// options.
CommandLine Parse(std::span<const std::string> args, std::initializer_list<std::string_view> known)
{
    // args.front() is the command; RunDbTool has already refused an empty argument list.
    CommandLine line;
    line.command = args.front();
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-", any argument not starting with "-", and everything after "--" are
        // positional.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--bytes") {
            line.bytes = true;
            continue;
        }
        // With "--root=DIR" the name is the part before "=". Without "=", npos makes the whole
        // argument the name, and an unknown one such as "-x" is refused.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            throw UsageError(line.command + " does not take the option " + QuotedUtf8(name));
        }
        if (equals != std::string::npos) {
            // A repeated option keeps its last value.
            line.options[name] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value even when it starts with "-".
            line.options[name] = args[++i];
        } else {
            throw UsageError("the option " + name + " needs a value");
        }
    }
    return line;
}

const std::string& OnePositional(const CommandLine& line, std::string_view what)
{
    if (line.positional.size() != 1) {
        throw UsageError(line.command + " takes one " + std::string(what));
    }
    return line.positional.front();
}

CollectionId CollectionNumber(const std::string& text)
{
    // Only the exact strings "1" and "2" are accepted, so "01" and " 1" are refused.
    if (text == "1") {
        return CollectionId::AtoK;
    }
    if (text == "2") {
        return CollectionId::LtoZ;
    }
    throw UsageError("a collection is 1 (A to K) or 2 (L to Z), not " + QuotedUtf8(text));
}

std::filesystem::path RootOf(const CommandLine& line, const std::filesystem::path& workDir)
{
    const auto root = line.options.find("--root");
    // Under std::filesystem's operator/, an absolute --root replaces workDir, and a relative one
    // is taken from workDir.
    return root == line.options.end() ? workDir : workDir / root->second;
}

// A title as the database holds it, from a title on the command line.
std::optional<std::string> DatabaseTitle(const CommandLine& line, const std::string& title,
                                         std::ostream& err)
{
    // With --bytes the typed title is already database bytes.
    if (line.bytes) {
        return title;
    }
    Utf8Refusal refusal;
    auto bytes = Utf8ToWindows1252(title, refusal);
    // The refusal is reported here, so on nullopt the caller only has to return failure.
    if (!bytes) {
        err << kProgram << TypedTextRefused("title", title, refusal) << '\n';
    }
    return bytes;
}

// A title or text of the database as the command prints it.
std::string Printed(const CommandLine& line, std::string_view bytes)
{
    return line.bytes ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

void Report(const Diagnostics& diagnostics, std::ostream& err)
{
    // Warnings come first, then errors, each line prefixed with the program name.
    for (const std::string& warning : diagnostics.warnings) {
        err << kProgram << "warning: " << warning << '\n';
    }
    for (const std::string& error : diagnostics.errors) {
        err << kProgram << error << '\n';
    }
}

int Pack(const CommandLine& line, const std::filesystem::path& workDir, std::ostream& out,
         std::ostream& err)
{
    const std::filesystem::path sourceDir = workDir / OnePositional(line, "source folder");
    const std::filesystem::path root = RootOf(line, workDir);
    SourceDatabase source;
    Diagnostics diagnostics;
    diagnostics.titlesAsBytes = line.bytes;
    // The chain stops at the first step that fails, and the UTF-8 conversion is skipped with
    // --bytes. Report runs either way, so the warnings of a successful pack are printed too.
    const bool ok = ReadSourceLayout(sourceDir, source, diagnostics) &&
                    (line.bytes || SourceFromUtf8(source, sourceDir, diagnostics)) &&
                    PackDatabase(source, root, diagnostics);
    Report(diagnostics, err);
    if (!ok) {
        err << kProgram << "nothing was written\n";
        return kExitFailed;
    }
    out << "packed " << source.Solves(CollectionId::AtoK).size() << " + "
        << source.Solves(CollectionId::LtoZ).size() << " solves into "
        << database::DatabaseDirOf(root).string() << '\n';
    return kExitOk;
}

int Unpack(const CommandLine& line, const std::filesystem::path& workDir, std::ostream& out,
           std::ostream& err)
{
    const std::filesystem::path destDir = workDir / OnePositional(line, "destination folder");
    SourceDatabase source;
    Diagnostics diagnostics;
    diagnostics.titlesAsBytes = line.bytes;
    // The UTF-8 conversion runs only after a fully successful unpack, and no source layout is
    // written when reading had any error.
    bool ok = UnpackDatabase(RootOf(line, workDir), source, diagnostics);
    if (ok && !line.bytes) {
        SourceToUtf8(source);
    }
    ok = ok && WriteSourceLayout(source, destDir, false, diagnostics);
    Report(diagnostics, err);
    if (!ok) {
        return kExitFailed;
    }
    out << "unpacked " << source.Solves(CollectionId::AtoK).size() << " + "
        << source.Solves(CollectionId::LtoZ).size() << " solves into " << destDir.string() << '\n';
    return kExitOk;
}

int List(const CommandLine& line, const std::filesystem::path& workDir, std::ostream& out,
         std::ostream& err)
{
    const CollectionId id = CollectionNumber(OnePositional(line, "collection number"));
    database::IndexLineReader index;
    std::string failure;
    const std::filesystem::path indexPath = OpenIndex(RootOf(line, workDir), id, index, failure);
    // failure holds the message OpenIndex built, naming the path tried.
    if (!index.IsOpen()) {
        err << kProgram << failure << '\n';
        return kExitFailed;
    }
    // Output goes through CheckedOutput, so a failing standard output stops further writes and is
    // reported once at Finish.
    CheckedOutput output(out);
    std::string row;
    while (const auto indexLine = index.NextLine()) {
        // Only each line's title field is printed; the line is not read into a full record.
        row = Printed(line, database::TitleField(*indexLine));
        row += '\n';
        output.Write(row);
    }
    // Checked before Finish; on a read failure the command returns 1 without flushing through
    // CheckedOutput.
    if (index.Failed()) {
        err << kProgram << "cannot read " << QuotedPath(indexPath)
            << " to its end: " << index.Reason() << '\n';
        return kExitFailed;
    }
    return output.Finish(err) ? kExitOk : kExitFailed;
}

int Show(const CommandLine& line, const std::filesystem::path& workDir, std::ostream& out,
         std::ostream& err)
{
    const std::string& title = OnePositional(line, "title");
    std::vector<CollectionId> collections{CollectionId::AtoK, CollectionId::LtoZ};
    // --collection narrows the search to one collection; otherwise collection 1 is searched, then
    // 2.
    if (const auto only = line.options.find("--collection"); only != line.options.end()) {
        collections = {CollectionNumber(only->second)};
    }
    // The title is converted before any index is opened, so a title with no Windows-1252 form
    // fails without touching the database.
    const auto wanted = DatabaseTitle(line, title, err);
    if (!wanted) {
        return kExitFailed;
    }
    const std::filesystem::path root = RootOf(line, workDir);
    // An index that cannot be read is told as such, not as a title it does not hold.
    if (!IndexesOpen(root, collections, err)) {
        return kExitFailed;
    }
    // The first collection that holds the title wins; an empty result moves on to the next.
    for (const CollectionId id : collections) {
        const auto shown = ShowSolve(*wanted, id, root);
        if (!shown) {
            continue;
        }
        // A non-empty unreadable names what could not be read and ends with failure instead of
        // trying the next collection.
        if (!shown->unreadable.empty()) {
            err << kProgram << "cannot read " << shown->unreadable << '\n';
            return kExitFailed;
        }
        CheckedOutput output(out);
        output.Write(Printed(line, shown->text));
        if (!output.Finish(err)) {
            return kExitFailed;
        }
        // The text is printed before status 2 is returned, so the partial text still reaches
        // standard output.
        if (shown->errorNote) {
            err << kProgram << "the solve " << QuotedAsTyped(title, line.bytes)
                << " could not be loaded whole; the text ends in the error note\n";
            return kExitErrorNote;
        }
        return kExitOk;
    }
    err << kProgram << "no solve is titled " << QuotedAsTyped(title, line.bytes) << '\n';
    return kExitFailed;
}

// Whether --help (or -h) stands among the options, before any "--": with any command, it asks
// for the help rather than for the command.
bool AsksForHelp(std::span<const std::string> args)
{
    // Only arguments before the first "--" count, so "show -- --help" looks up the title "--help".
    // The command itself counts too, which makes "--help" alone ask for help.
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), optionsEnd,
                       [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

} // namespace

void CheckedOutput::Write(std::string_view bytes)
{
    if (failed_) {
        return;
    }
    // errno is cleared before each write, so a failure records this write's errno and not an older
    // one. If the stream sets none, reason_ stays 0.
    errno = 0;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    NoteFailure();
}

bool CheckedOutput::Finish(std::ostream& err)
{
    if (!failed_) {
        errno = 0;
        out_.flush();
        NoteFailure();
    }
    if (!failed_) {
        return true;
    }
    // Without a system reason the message ends at "cannot write the output".
    err << kProgram << "cannot write the output"
        << (reason_ != 0 ? ": " + database::SystemReason(reason_) : "") << '\n';
    return false;
}

void CheckedOutput::NoteFailure()
{
    // Only the first failure is kept; after it, Write does nothing and Finish skips the flush.
    if (!out_ && !failed_) {
        failed_ = true;
        reason_ = errno;
    }
}

bool IndexesOpen(const std::filesystem::path& root, std::span<const CollectionId> collections,
                 std::ostream& err)
{
    // Each index is opened only to test it and its reader is discarded; the first failure is
    // printed and stops the check.
    for (const CollectionId id : collections) {
        database::IndexLineReader index;
        std::string failure;
        OpenIndex(root, id, index, failure);
        if (!index.IsOpen()) {
            err << kProgram << failure << '\n';
            return false;
        }
    }
    return true;
}

std::string DbToolUsage()
{
    return R"(Usage: orvane-db COMMAND [ARGUMENTS]

Keeps the solve database: the index files db/ibm_a-k.map and db/ibm_l-z.map and
the data files they name.

Commands:
  pack SOURCE_DIR [--root DIR] [--bytes]
      Build DIR/db from the solves in the source folder SOURCE_DIR. Nothing is
      written when a solve cannot be stored, when DIR/db is read-only, or
      while another pack into DIR runs; the files are replaced only once all
      of them are complete.
  unpack DEST_DIR [--root DIR] [--bytes]
      Write the solves of DIR/db as a source folder into DEST_DIR, which must
      be new or empty.
  list N [--root DIR] [--bytes]
      Print the titles of collection N (1 = A to K, 2 = L to Z) in index
      order, one a line.
  show TITLE [--collection N] [--root DIR] [--bytes]
      Load a solve from DIR/db as the program does (writing its scratch file)
      and print its text. Collection 1 is searched first, then 2, unless N
      names one.
  grep TEXT [--match-case] [--count | --titles] [--collection N] [--root DIR]
      [--bytes]
      Search the text of every solve of DIR/db, as the program's viewer shows
      it, for TEXT, letter case ignored (Windows-1252 letters, so E and e, and
      the accented capitals and their small letters, are alike) unless
      --match-case is given. Prints one line for each line of a solve that
      holds TEXT: COLLECTION, TITLE, LINE (from 1; a line ends at LF, and a CR
      before it is not printed) and the line's text, separated by TABs. With
      --count, COLLECTION, TITLE and the number of matches (overlapping ones
      counted) of each title that has any; with --titles, COLLECTION and
      TITLE. Titles in index order, collection 1 then 2, or collection N
      alone; a title listed twice in one collection is searched at its first
      line. Nothing is written.
  help, --help, -h
      Show this text, also when --help or -h is among a command's options.
  version, --version
      Show the version.

DIR is the folder that holds db/, the current directory by default. Every
command finds db/ and its files in any letter case, as the program does
(DB/IBM_A-K.MAP, the exact name winning); pack replaces such a folder under its
own name. "--" ends the options, for a title that starts with "-".

Text: the database holds Windows-1252 text. Titles on the command line, the
titles and texts printed, and the files of a source folder are UTF-8,
converted character by character as the program does; the bytes 0x81, 0x8D,
0x8F, 0x90 and 0x9D, which the code page leaves unassigned, are U+0081,
U+008D, U+008F, U+0090 and U+009D, so unpack then pack gives the same
database files back. A character that has no Windows-1252 byte, or a file
that is not UTF-8, is refused with its title or its file and line, and
nothing is written. --bytes takes and gives the Windows-1252 bytes unchanged.
Messages name titles and texts in UTF-8, a character that cannot be shown
(a CR, a byte that is not UTF-8) escaped as \r or \xe9; with --bytes by
their bytes, escaped.

Source folder:
  SOURCE_DIR/ibm_a-k/  collection 1, shown sorted by the program
  SOURCE_DIR/ibm_l-z/  collection 2, shown in index order
Each collection folder holds titles.txt, which lists the titles in index
order, every title followed by a line feed (LF) or by CR LF, and the text of
the n-th title in a file named after n with at least four digits: 0001.txt,
0002.txt, ..., 10000.txt. A title is any text but CR and LF (an empty line
is an empty title); a text is any text but NUL, taken as it stands, lines
normally ended by CR LF. A solve holds at most 99 blocks of 1024 bytes
(101376 bytes of Windows-1252). The program drops blanks at the start and
end of a solve's last block; pack warns of them.

Exit status: 0 done; 1 refused or failed, for show the title not found, for
grep nothing found, and for a title or TEXT that no solve can have (a
character without a Windows-1252 byte); 2 for show when the solve came with
the program's error note, for grep when a solve (a data file missing, blocks
past its end) or an index could not be read to its end: a line on standard
error names each such title, and the matches in what was read are printed;
64 wrong usage (for grep an empty TEXT too), told in one line. Output that
cannot be written (a full disk, a closed standard output) fails list, show and
grep with 1 and the system's reason. A command that the system gives too
little memory fails with 1, saying so.
)";
}

int RunDbTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
              const std::filesystem::path& workDir)
{
    try {
        if (args.empty()) {
            throw UsageError("no command given");
        }
        const std::string& command = args.front();
        // Help is checked before the version and the commands, so "pack --help" prints the help
        // even when the rest of the line is wrong.
        if (command == "help" || AsksForHelp(args)) {
            out << DbToolUsage();
            return kExitOk;
        }
        if (command == "--version" || command == "version") {
            out << "orvane-db (Orvane '97) " ORVANE_VERSION "\n";
            return kExitOk;
        }
        if (command == "pack") {
            // Each command accepts only the options listed here, plus --bytes; grep parses its
            // own.
            return Pack(Parse(args, {"--root"}), workDir, out, err);
        }
        if (command == "unpack") {
            return Unpack(Parse(args, {"--root"}), workDir, out, err);
        }
        if (command == "list") {
            return List(Parse(args, {"--root"}), workDir, out, err);
        }
        if (command == "grep") {
            return RunGrep(args, out, err, workDir);
        }
        if (command == "show") {
            return Show(Parse(args, {"--collection", "--root"}), workDir, out, err);
        }
        throw UsageError("unknown command " + QuotedUtf8(command));
    } catch (const UsageError& usage) {
        // kSeeHelp follows the message on the same line.
        err << kProgram << usage.what() << kSeeHelp << '\n';
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        // What the command held is let go on the way here.
        err << kProgram << kOutOfMemory << '\n';
        return kExitFailed;
    }
}

} // namespace orvane::tools

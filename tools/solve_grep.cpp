/*
 * Runs the grep command: ParseGrep turns the arguments into a GrepLine, and RunGrep turns the
 * typed text into the database's Windows-1252 bytes unless --bytes is given. RunGrep then checks
 * that the needed indexes open and hands the query to SearchSolves with a GrepPrinter as its sink.
 * The printer builds tab-separated rows in a buffer and writes them through CheckedOutput in large
 * pieces. It also notes whether any solve matched and whether any was read only in part, and those
 * two flags and the search outcome choose the exit status.
 */
#include "solve_grep.h"

#include "database/solve_search.h"
#include "db_command.h"
#include "source_layout.h"
#include "utf8_text.h"

#include <array>
#include <atomic>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane::tools
{
namespace
{

using database::CollectionId;
using database::SolveSearchQuery;

// Every message this command writes to standard error starts with this.
constexpr std::string_view kProgram = "orvane-db: ";

// What one grep command line asks for.
struct GrepLine {
    // TEXT as typed; the query takes it as the database's bytes.
    std::string typed;
    SolveSearchQuery query;
    enum class Output { Lines, Count, Titles } output = Output::Lines;
    std::filesystem::path root;
    // --bytes: the text and what is printed are the database's Windows-1252 bytes, not UTF-8.
    bool bytes = false;
};

// Titles and texts go out in UTF-8, or with --bytes as the bytes the database holds, as show
// prints a solve: every field of every row passes through here.
void AppendText(std::string& out, std::string_view bytes, bool asBytes)
{
    if (asBytes) {
        out += bytes;
    } else {
        AppendWindows1252AsUtf8(out, bytes);
    }
}

void AppendNumber(std::string& out, std::size_t number)
{
    // 24 places hold the 20 digits of the largest 64-bit number, so to_chars cannot run out of
    // room here.
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    out.append(digits.data(), end);
}

// The reason the command line is refused; nothing when it is sound.
std::optional<std::string> ParseGrep(std::span<const std::string> args,
                                     const std::filesystem::path& workDir, GrepLine& line)
{
    std::optional<std::string> text;
    bool optionsEnded = false;
    line.root = workDir;
    // Starts at 1 because args[0] is the command's name.
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        // After --, a lone -, or anything not starting with -, the argument is the text: grep --
        // --count searches for --count, and a second such argument is refused.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (text) {
                return "grep takes one text";
            }
            text = arg;
            continue;
        }
        std::optional<std::string> value;
        // --root=dir is split into the option and its value; an = on an option that takes none, as
        // in --count=1, is refused below.
        if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        const bool takesValue = arg == "--collection" || arg == "--root";
        if (takesValue && !value) {
            if (i + 1 == args.size()) {
                return "the option " + arg + " needs a value";
            }
            // The next argument is taken as the value whatever it looks like: --root --bytes makes
            // the root a folder named --bytes.
            value = args[++i];
        } else if (!takesValue && value) {
            return "the option " + arg + " takes no value";
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--bytes") {
            line.bytes = true;
        } else if (arg == "--match-case") {
            line.query.matchCase = true;
        } else if (arg == "--count" || arg == "--titles") {
            if (line.output != GrepLine::Output::Lines) {
                return std::string("grep takes one of --count and --titles");
            }
            line.output = arg == "--count" ? GrepLine::Output::Count : GrepLine::Output::Titles;
        } else if (arg == "--collection") {
            if (*value != "1" && *value != "2") {
                return "a collection is 1 (A to K) or 2 (L to Z), not " + QuotedUtf8(*value);
            }
            line.query.only = *value == "1" ? CollectionId::AtoK : CollectionId::LtoZ;
        } else if (arg == "--root") {
            // A relative value is read from workDir; an absolute one replaces it, as the /
            // operator of path does.
            line.root = workDir / *value;
        } else {
            return "grep does not take the option " + QuotedUtf8(arg);
        }
    }
    if (!text || text->empty()) {
        return std::string("grep takes one text, not empty");
    }
    line.typed = std::move(*text);
    // Count and Titles print only the match count, so the search is asked to keep no lines.
    line.query.lines = line.output == GrepLine::Output::Lines ? SolveSearchQuery::Lines::All
                                                              : SolveSearchQuery::Lines::None;
    return std::nullopt;
}

// Prints each title as the search reports it, and names on standard error each solve that
// could not be read whole.
class GrepPrinter final : public database::SolveSearchSink
{
public:
    GrepPrinter(GrepLine::Output output, bool asBytes, CheckedOutput& out, std::ostream& err)
        : output_(output), asBytes_(asBytes), out_(out), err_(err)
    {
    }

    void Progress(std::size_t /*done*/, std::size_t /*total*/) override {}

    void Found(const database::TitleMatches& matches) override
    {
        // Collections print as 1 or 2, the same numbers --collection takes.
        const char collection = matches.collection == CollectionId::AtoK ? '1' : '2';
        // This comes before the match check, so a solve read in part is reported even when it
        // holds no match.
        if (!matches.readWhole) {
            partial = true;
            err_ << kProgram << "the solve " << QuotedFromDatabase(matches.title, asBytes_)
                 << " of collection " << collection << " could not be read whole ("
                 << matches.failure << "); what was read was searched\n";
        }
        if (matches.matchCount == 0) {
            return;
        }
        found = true;
        // Every row begins with the collection and the title, tab-separated; Lines adds the line
        // number and the line's text, Count the number of matches, Titles nothing more.
        const auto lead = [&] {
            rows_ += collection;
            rows_ += '\t';
            AppendText(rows_, matches.title, asBytes_);
        };
        switch (output_) {
        case GrepLine::Output::Lines:
            for (const database::MatchedLine& line : matches.lines) {
                lead();
                rows_ += '\t';
                AppendNumber(rows_, line.number);
                rows_ += '\t';
                AppendText(rows_, line.text, asBytes_);
                rows_ += '\n';
                // Checking after each line keeps a solve with many matching lines from growing the
                // buffer far past kFlushBytes.
                Flush(kFlushBytes);
            }
            break;
        case GrepLine::Output::Count:
            lead();
            rows_ += '\t';
            AppendNumber(rows_, matches.matchCount);
            rows_ += '\n';
            break;
        case GrepLine::Output::Titles:
            lead();
            rows_ += '\n';
            break;
        }
        Flush(kFlushBytes);
    }

    // Writes out the rows gathered once they reach `atLeast` bytes: rows go out in large writes.
    void Flush(std::size_t atLeast = 0)
    {
        // With the default of 0 every call writes; with kFlushBytes, 65536, rows wait until that
        // many bytes are gathered.
        if (rows_.size() >= atLeast) {
            out_.Write(rows_);
            rows_.clear();
        }
    }

    // Set once any solve has a match; RunGrep reports success only then.
    bool found = false;
    // Set once any solve could not be read whole; this decides the exit status even when matches
    // were printed.
    bool partial = false;

private:
    static constexpr std::size_t kFlushBytes = 1 << 16;

    GrepLine::Output output_;
    bool asBytes_;
    std::string rows_;
    CheckedOutput& out_;
    std::ostream& err_;
};

} // namespace

int RunGrep(std::span<const std::string> args, std::ostream& out, std::ostream& err,
            const std::filesystem::path& workDir)
{
    GrepLine line;
    if (const auto refused = ParseGrep(args, workDir, line)) {
        err << kProgram << *refused << kSeeHelp << '\n';
        return kExitUsage;
    }
    // A text that no solve can hold is refused as show refuses such a title: not a wrong command
    // line, but nothing to find.
    if (line.bytes) {
        // With --bytes the typed text is searched byte for byte, with no conversion.
        line.query.text = line.typed;
    } else if (Utf8Refusal refusal; auto bytes = Utf8ToWindows1252(line.typed, refusal)) {
        line.query.text = std::move(*bytes);
    } else {
        err << kProgram << TypedTextRefused("text", line.typed, refusal) << '\n';
        return kExitFailed;
    }
    // Only the collections to be searched must have indexes that open.
    std::vector<CollectionId> collections{CollectionId::AtoK, CollectionId::LtoZ};
    if (line.query.only) {
        collections = {*line.query.only};
    }
    if (!IndexesOpen(line.root, collections, err)) {
        return kExitFailed;
    }
    CheckedOutput output(out);
    GrepPrinter printer(line.output, line.bytes, output, err);
    // Nothing sets this, so the search always runs to its end.
    const std::atomic<bool> stop{false};
    const auto outcome = database::SearchSolves(line.query, printer, stop, line.root);
    // Writes what the printer still holds below its flush size.
    printer.Flush();
    // A failed write to standard output fails the command before the search outcome is looked at.
    if (!output.Finish(err)) {
        return kExitFailed;
    }
    if (outcome == database::SolveSearchOutcome::OutOfMemory) {
        err << kProgram << kOutOfMemory << '\n';
        return kExitFailed;
    }
    if (outcome == database::SolveSearchOutcome::NoIndex) {
        err << kProgram << "cannot read the index files of "
            << QuotedPath(line.root / database::kDatabaseDir) << " to their end\n";
        return kExitErrorNote;
    }
    // A solve read in part gives the error-note status even if matches were printed.
    if (printer.partial) {
        return kExitErrorNote;
    }
    return printer.found ? kExitOk : kExitFailed;
}

} // namespace orvane::tools

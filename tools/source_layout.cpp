/*
 * Maps a source database to and from a folder layout: one folder per collection, named after that
 * collection's index file. Each folder holds a manifest of titles, one per line, and each title's
 * text in a file numbered by its place in the manifest, from 0001.txt. ReadSourceLayout and
 * WriteSourceLayout both walk the two collections in kIds order and share TextFileName, so the
 * numbering written is the numbering read. The file helpers read and write raw bytes, with no
 * change of line ends or encoding.
 */
#include "source_layout.h"

#include "database/database_files.h"
#include "utf8_text.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace orvane::tools
{
namespace
{

// The order in which both collections are read and written.
constexpr std::array<database::CollectionId, 2> kIds{database::CollectionId::AtoK,
                                                     database::CollectionId::LtoZ};

} // namespace

std::string CollectionFolderName(database::CollectionId id)
{
    // The index file's name without its folder and last extension.
    return std::filesystem::path(database::CollectionFor(id).indexPath).stem().string();
}

std::string TextFileName(std::size_t position)
{
    std::string digits = std::to_string(position);
    // Pads to four digits: position 7 gives 0007.txt, while 12345 stays 12345.txt.
    if (digits.size() < 4) {
        digits.insert(0, 4 - digits.size(), '0');
    }
    return digits + ".txt";
}

std::vector<std::string> SplitManifest(std::string_view manifest)
{
    std::vector<std::string> titles;
    // A final LF leaves nothing, which ends the loop, so a\nb\n gives two titles, not a third
    // empty one; an empty line in between gives an empty title.
    while (!manifest.empty()) {
        const std::size_t end = manifest.find('\n');
        std::string_view title = manifest.substr(0, end);
        if (end == std::string_view::npos) {
            // A last line without an LF is kept as it stands.
            titles.emplace_back(title);
            break;
        }
        // A title cannot hold a CR, so a CR right before the LF can only be part of a CR LF line
        // end, as an editor on Windows writes them.
        if (title.ends_with('\r')) {
            title.remove_suffix(1);
        }
        titles.emplace_back(title);
        manifest.remove_prefix(end + 1);
    }
    return titles;
}

std::string Quoted(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\\' || c == '"') {
            quoted += '\\';
            quoted += c;
        } else if (code < 32 || code > 126) {
            quoted += "\\x";
            quoted += kHex[code >> 4];
            quoted += kHex[code & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string ReadFailureReason(const std::filesystem::path& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // When status itself fails, for instance on a missing path, the system's message is the
    // reason.
    if (error) {
        return error.message();
    }
    if (!std::filesystem::is_regular_file(status)) {
        return "not a regular file";
    }
    // The file is there: opening it tells what keeps it from being read.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        return database::SystemReason(errno);
    }
    ::close(file);
    return "a read error";
}

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail, so only bad counts as a failure.
    return !in.bad();
}

bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the buffer, so a write that fails on the flush is reported too.
    out.close();
    return static_cast<bool>(out);
}

bool ReadSourceLayout(const std::filesystem::path& dir, SourceDatabase& source,
                      Diagnostics& diagnostics)
{
    // Counting from here keeps errors gathered before this call from making it fail.
    const std::size_t errorsBefore = diagnostics.errors.size();
    for (const auto id : kIds) {
        const std::filesystem::path folder = dir / CollectionFolderName(id);
        std::string manifest;
        // A manifest that cannot be read skips its collection and leaves that collection's solves
        // as they were.
        if (!ReadFileBytes(folder / kManifestName, manifest)) {
            diagnostics.errors.push_back("cannot read " + QuotedPath(folder / kManifestName) +
                                         ": " + ReadFailureReason(folder / kManifestName));
            continue;
        }
        std::vector<SourceSolve>& solves = source.Solves(id);
        solves.clear();
        std::size_t position = 0;
        for (std::string& title : SplitManifest(manifest)) {
            ++position;
            SourceSolve solve{std::move(title), {}};
            const std::filesystem::path textPath = folder / TextFileName(position);
            // The solve is kept even when its text cannot be read, so each later title stays
            // matched to its own file number.
            if (!ReadFileBytes(textPath, solve.text)) {
                diagnostics.errors.push_back("cannot read " + QuotedPath(textPath) + ": " +
                                             ReadFailureReason(textPath) + "; the text of " +
                                             QuotedAsTyped(solve.title, diagnostics.titlesAsBytes));
            }
            solves.push_back(std::move(solve));
        }
    }
    return diagnostics.errors.size() == errorsBefore;
}

bool WriteSourceLayout(const SourceDatabase& source, const std::filesystem::path& dir,
                       bool overwrite, Diagnostics& diagnostics)
{
    for (const auto id : kIds) {
        // All titles of both collections are checked before anything is written, since a line feed
        // would split a title over two manifest lines.
        for (const SourceSolve& solve : source.Solves(id)) {
            if (solve.title.find('\n') != std::string::npos) {
                diagnostics.errors.push_back(
                    "the title " + QuotedAsTyped(solve.title, diagnostics.titlesAsBytes) +
                    " holds a line feed, which ends a title in " + std::string(kManifestName));
                return false;
            }
        }
    }
    std::error_code error;
    // A folder that is missing or empty is used as is; overwrite allows one that already holds
    // files.
    if (!overwrite && std::filesystem::exists(dir, error) &&
        !std::filesystem::is_empty(dir, error)) {
        diagnostics.errors.push_back(QuotedPath(dir) + " is not empty");
        return false;
    }
    for (const auto id : kIds) {
        const std::filesystem::path folder = dir / CollectionFolderName(id);
        std::filesystem::create_directories(folder, error);
        if (error) {
            diagnostics.errors.push_back("cannot create " + QuotedPath(folder) + ": " +
                                         error.message());
            return false;
        }
        std::string manifest;
        std::size_t position = 0;
        for (const SourceSolve& solve : source.Solves(id)) {
            manifest += solve.title;
            manifest += '\n';
            // Positions count from 1, as ReadSourceLayout counts them.
            const std::filesystem::path textPath = folder / TextFileName(++position);
            if (!WriteFileBytes(textPath, solve.text)) {
                diagnostics.errors.push_back("cannot write " + QuotedPath(textPath));
                return false;
            }
        }
        // The manifest is written after the texts; each title ends in an LF, which SplitManifest
        // reads back without an extra empty title.
        if (!WriteFileBytes(folder / kManifestName, manifest)) {
            diagnostics.errors.push_back("cannot write " + QuotedPath(folder / kManifestName));
            return false;
        }
    }
    return true;
}

} // namespace orvane::tools

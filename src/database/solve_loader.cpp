#include "solve_loader.h"

#include "database_files.h"
#include "descrambler.h"
#include "index_reader.h"
#include "index_record.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orvane::database
{
namespace
{

// The shortening retry takes 1000 characters off per step, for at most this many steps.
constexpr std::int64_t kRetryStep = 1000;
constexpr std::int64_t kMaxRetrySteps = 32;

// Who may read the text of a solve: the status of the data file it came from, as opened (through a
// link, the file it leads to). Nothing when no data file was read: the text is then fill alone.
using DataFileStatus = std::optional<struct stat>;

// Reads the record's blocks from its data file and descrambles them. The last block is trimmed
// of blanks at both ends, which also drops the fill after the text. Blocks that the data file
// does not hold read as fill, and so does every block of a data file named as the scratch file,
// which this load writes anew. False when any block could not be read; `failure` then says why.
// `source` gets the data file's status.
bool ReadSolve(const IndexRecord& record, const DatabaseFolder& folder, ViewerSink& viewer,
               std::string& text, std::string& failure, DataFileStatus& source)
{
    FileHandle data;
    const std::string file(record.dataFile);
    if (const auto name = folder.DataFileName(record.dataFile); name && *name != kScratchName) {
        errno = 0; // left so when the file opens but is not a regular file
        data = folder.OpenForReading(*name);
        failure =
            data ? "" : file + ": " + (errno != 0 ? SystemReason(errno) : "not a regular file");
    } else {
        failure = file + ": not a data file of the database";
    }
    bool ok = static_cast<bool>(data);
    if (struct stat status{}; data && ::fstat(data.get(), &status) == 0) {
        source = status;
    }
    std::array<char, kBlockSize> block{};
    for (std::int64_t i = 1; i <= record.blockCount; ++i) {
        std::size_t got = 0;
        if (data) {
            const std::int64_t at = record.offset + (i - 1) * static_cast<std::int64_t>(kBlockSize);
            const auto read = ReadAt(data.get(), block.data(), block.size(), at);
            got = read.value_or(0);
            if (got < block.size() && ok) {
                failure = file + ": block " + std::to_string(i) + " of " +
                          std::to_string(record.blockCount) + ": " +
                          (read ? "past the end of the file" : SystemReason(errno));
            }
        }
        if (got < block.size()) {
            std::memset(block.data() + got, ScrambleKey, block.size() - got);
            ok = false;
        }
        DescrambleBlock(block);
        const std::string_view plain(block.data(), block.size());
        text += i == record.blockCount ? TrimBlanks(plain) : plain;
        viewer.SetProgress(static_cast<double>(i) / static_cast<double>(record.blockCount) * 100.0);
    }
    return ok;
}

// The staged solve: a file of the database folder that this load alone writes. It has no name
// while it is written (an unnamed file of the folder), so a load that is killed or fails leaves
// nothing behind; it is named only once whole, just before it takes the scratch file's place.
// Where the file system has no unnamed files, it is written under a name of its own from the start.
struct StagedFile {
    FileHandle file;
    std::string name;         // empty while the file has no name
    std::int64_t written = 0; // bytes that reached the file
    bool complete = false;    // the whole text reached it
    // The permission bits the file may have, whatever the scratch file it replaces had.
    mode_t allowed = S_IRWXU | S_IRWXG | S_IRWXO;
};

// The permission bits a file holding a solve may have, so that no one may read it who may not read
// the data file the solve came from: the group may read it only where the data file's group may
// read that file and `group` is that group, others only where others may read the data file. Its
// owner, who has just read the data file, keeps every right, so that a later load can replace it.
mode_t AllowedBits(const DataFileStatus& source, gid_t group)
{
    mode_t allowed = S_IRWXU | S_IRWXG | S_IRWXO;
    if (!source) {
        return allowed;
    }
    if ((source->st_mode & S_IRGRP) == 0 || source->st_gid != group) {
        allowed &= ~static_cast<mode_t>(S_IRGRP);
    }
    if ((source->st_mode & S_IROTH) == 0) {
        allowed &= ~static_cast<mode_t>(S_IROTH);
    }
    return allowed;
}

// The names staged files take: the scratch file's name, this process's number and a random part
// that no one can foresee, so a file or link planted in db/ never stands in the way.
constexpr char kStagingSeparator = '.';

std::string StagingName()
{
    static std::atomic<unsigned> sequence{0};
    const std::string name = std::string(kScratchName) + kStagingSeparator +
                             std::to_string(::getpid()) + kStagingSeparator + RandomNamePart();
    // The count keeps names apart even where the system gives no random bytes.
    return name + kStagingSeparator + std::to_string(sequence++);
}

// Removes the staged files that loads of this user left when they were killed between naming a
// staged file and putting it in the scratch file's place (or, on file systems without unnamed
// files, while writing it): regular files under the staging names of a process that no longer
// runs. A file of a process that runs, of another user, or anything but a regular file stays.
void RemoveLeftStagedFiles(const DatabaseFolder& folder)
{
    const int listing = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;
    }
    DIR* const entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    const std::string prefix = std::string(kScratchName) + kStagingSeparator;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::string_view rest = name.substr(prefix.size());
        const std::size_t digits = rest.find_first_not_of("0123456789");
        if (digits == 0 || digits == std::string_view::npos || digits > 9 ||
            rest[digits] != kStagingSeparator) {
            continue;
        }
        const auto process = static_cast<pid_t>(std::stol(std::string(rest.substr(0, digits))));
        if (process <= 0 || process == ::getpid() || ::kill(process, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat status {
        };
        if (::fstatat(folder.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
            ::unlinkat(folder.get(), entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

// Whether the folder keeps every entry made in it: one that is append-only (or immutable) lets
// files be made in it, but none renamed or removed, so a staged file could neither take the
// scratch file's place nor go again. The file system tells it in the folder's attributes (statx,
// which needs no right to list the folder); where it does not report them there, the folder's
// inode flags are asked, which needs the right to list it. A folder that tells neither is taken to
// let its entries go.
bool KeepsEveryEntry(const DatabaseFolder& folder)
{
    constexpr std::uint64_t kKeptAttributes = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    struct statx attributes {
    };
    if (::statx(folder.get(), "", AT_EMPTY_PATH, STATX_TYPE, &attributes) == 0 &&
        (attributes.stx_attributes_mask & STATX_ATTR_APPEND) != 0) {
        return (attributes.stx_attributes & kKeptAttributes) != 0;
    }
    const FileHandle listing(
        ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    int flags = 0;
    return listing && ::ioctl(listing.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// Opens the file the text is staged in: an unnamed file of the database folder, else a file under
// a new staging name, created with permissions no wider than `mode` (the umask narrows them).
FileHandle OpenStagingFile(const DatabaseFolder& folder, std::string& name, mode_t mode)
{
    FileHandle file(::openat(folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (file || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return file;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = StagingName();
        file = FileHandle(::openat(folder.get(), candidate.c_str(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file) {
            name = std::move(candidate);
            return file;
        }
        if (errno != EEXIST) {
            break; // read-only media, or no room for another file
        }
    }
    return file;
}

// Writes the text to a new file of the database folder, no more readable than the data file it
// came from (AllowedBits): it is created without the rights to read that the data file does not
// give, and those its group would keep wrongly are taken away before a byte is written. Only bytes
// the file took are counted: on a full disk, or past the file-size limit, the file holds the front
// of the text and is not complete.
StagedFile Stage(const DatabaseFolder& folder, std::string_view text, const DataFileStatus& source)
{
    StagedFile staged;
    staged.file = OpenStagingFile(folder, staged.name, 0666 & AllowedBits(source, ::getegid()));
    if (struct stat status{}; staged.file && ::fstat(staged.file.get(), &status) == 0) {
        staged.allowed = AllowedBits(source, status.st_gid);
        const mode_t mode = status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
        if ((mode & ~staged.allowed) != 0 &&
            ::fchmod(staged.file.get(), mode & staged.allowed) != 0) {
            // It would tell the solve to whom the data file does not: it goes unwritten.
            if (!staged.name.empty()) {
                ::unlinkat(folder.get(), staged.name.c_str(), 0);
            }
            staged.file.Close();
            return staged;
        }
    }
    while (staged.file && staged.written < static_cast<std::int64_t>(text.size())) {
        const ssize_t put = ::write(staged.file.get(), text.data() + staged.written,
                                    text.size() - static_cast<std::size_t>(staged.written));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;
        }
        staged.written += put;
    }
    staged.complete = staged.file && staged.written == static_cast<std::int64_t>(text.size());
    return staged;
}

// Whether a new file may take the place of the scratch file: nothing stands there, or a regular
// file that could be written in place. A read-only scratch file, one on read-only media, and
// anything that is not a regular file (a directory, a named pipe, a symbolic link) stay. `mode`
// gets the permissions of the scratch file that stands there, if any.
bool MayReplaceScratchFile(const DatabaseFolder& folder, std::optional<mode_t>& mode)
{
    struct stat status {
    };
    if (::fstatat(folder.get(), kScratchName.data(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    mode = status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    return S_ISREG(status.st_mode) &&
           ::faccessat(folder.get(), kScratchName.data(), W_OK, AT_EACCESS) == 0;
}

// Gives the unnamed staged file a staging name in the folder. False when it cannot be linked.
bool NameStagedFile(const DatabaseFolder& folder, StagedFile& staged)
{
    const std::string self = "/proc/self/fd/" + std::to_string(staged.file.get());
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = StagingName();
        if (::linkat(AT_FDCWD, self.c_str(), folder.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT &&
             ::linkat(staged.file.get(), "", folder.get(), name.c_str(), AT_EMPTY_PATH) == 0)) {
            staged.name = std::move(name);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// The staged file, once whole, becomes the scratch file: it is renamed over it, so the scratch
// file is replaced in one step and is never missing. Only the name's entry is replaced, so a file
// linked under that name elsewhere keeps its content, and a load running at the same time in
// another process leaves either its own solve there or this one, never a mix. The new scratch
// file keeps the permissions of the one it replaces, but none that its solve's data file does not
// allow. A staged file that is not whole, or cannot take the scratch file's place, goes, and the
// scratch file stays as it was.
void Publish(const DatabaseFolder& folder, StagedFile& staged)
{
    if (!staged.file) {
        return;
    }
    std::optional<mode_t> mode;
    const bool replace = staged.complete && MayReplaceScratchFile(folder, mode);
    if (replace && mode) {
        ::fchmod(staged.file.get(), *mode & staged.allowed);
    }
    if (replace && (!staged.name.empty() || NameStagedFile(folder, staged)) &&
        ::renameat(folder.get(), staged.name.c_str(), folder.get(), kScratchName.data()) == 0) {
        return;
    }
    if (!staged.name.empty()) {
        ::unlinkat(folder.get(), staged.name.c_str(), 0);
    }
}

// Gives the first `length` characters of the loaded text; nothing when they cannot all be read.
using TextSource = std::function<std::optional<std::string>(std::int64_t length)>;

// Puts the loaded text into the viewer. When any step of the load failed, the text is shortened
// 1000 characters at a time until the viewer takes it, and the error note goes under it.
bool ShowText(const TextSource& read, std::int64_t length, bool ok, ViewerSink& viewer)
{
    if (length > 0) {
        const auto text = read(length);
        ok = text && viewer.ReplaceText(*text) && ok;
    }
    if (ok) {
        return true;
    }
    for (std::int64_t count = 1;; ++count) {
        const std::int64_t shortened = length - kRetryStep * count;
        if (count > kMaxRetrySteps || shortened <= 0) {
            // Nothing of the solve could be shown: the note stands alone, not under the text of
            // whatever was on view before.
            viewer.ReplaceText(LoadErrorNote(0, length));
            return false;
        }
        const auto text = read(shortened);
        if (text && viewer.ReplaceText(*text)) {
            viewer.ReplaceText(viewer.GetText() + "\r\n" + LoadErrorNote(shortened, length));
            return false;
        }
    }
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) {
        return {};
    }
    text = text.substr(0, last + 1);
    return text.substr(text.find_first_not_of(' '));
}

std::string LoadErrorNote(std::int64_t loaded, std::int64_t total)
{
    std::string note(kLoadErrorLead);
    note += std::to_string(loaded);
    note += kLoadErrorOf;
    note += std::to_string(total);
    note += kLoadErrorTail;
    note += "\r\n";
    note += kLoadErrorAdvice;
    return note;
}

bool LoadSolve(std::string_view title, CollectionId collection, ViewerSink& viewer,
               const std::filesystem::path& root, LoadReport* report, Staging staging)
{
    viewer.ShowProgress();
    LoadReport unasked;
    LoadReport& result = report != nullptr ? *report : unasked;
    result = {};
    const DatabaseFolder folder(root);
    IndexLineReader index;
    const std::string_view indexName = FileNameOf(CollectionFor(collection).indexPath);
    if (!index.Open(folder, indexName)) {
        result.failure = std::string(indexName) + ": " + index.Reason();
        return false;
    }
    while (const auto line = index.NextLineWith(title, index_columns::kTitleStart)) {
        if (TitleField(*line) != title) {
            continue;
        }
        const IndexRecord record = ReadIndexRecord(*line);
        index.Close();
        std::string text;
        DataFileStatus source;
        const bool ok = ReadSolve(record, folder, viewer, text, result.failure, source);
        StagedFile staged{};
        // In a folder that keeps every entry, nothing is written, as on read-only media.
        if (staging == Staging::ScratchFile && !KeepsEveryEntry(folder)) {
            RemoveLeftStagedFiles(folder);
            staged = Stage(folder, text, source);
            Publish(folder, staged);
        }

        bool shown = false;
        if (staged.complete) {
            // Read back from the staged file's own handle, never more than this load wrote.
            const int file = staged.file.get();
            shown = ShowText(
                [file](std::int64_t length) -> std::optional<std::string> {
                    std::string part(static_cast<std::size_t>(length), '\0');
                    const auto got = ReadAt(file, part.data(), part.size(), 0);
                    return got == part.size() ? std::optional(std::move(part)) : std::nullopt;
                },
                staged.written, ok, viewer);
        } else {
            // No scratch file could be written: the text just read is shown as it is.
            shown = ShowText(
                [&text](std::int64_t length) {
                    return std::optional(text.substr(0, static_cast<std::size_t>(length)));
                },
                static_cast<std::int64_t>(text.size()), ok, viewer);
        }
        result.errorNote = !shown;
        return true;
    }
    if (index.Failed()) {
        result.failure = std::string(indexName) + ": " + index.Reason();
    }
    return false;
}

} // namespace orvane::database

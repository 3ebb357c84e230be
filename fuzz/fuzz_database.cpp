/*
 * Helpers the fuzz targets share: packing four database files into one input and cutting them
 * apart again, splitting index text into lines, counting open descriptors, stopping on a broken
 * promise, and a database folder for each process. FuzzDatabase is made once per process. For each
 * input, Lay writes the files and records them in laid_, and ExpectOnlyScratchWritten then
 * compares the folder against that record, so it belongs after Lay for the same input.
 */
#include "fuzz_database.h"

#include "database/collections.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace orvane::fuzz
{
namespace
{

// Reads in 16 KiB chunks until fread gives nothing. A file that cannot be opened gives an empty
// string, just as an empty file does.
std::string ReadAll(const std::filesystem::path& path)
{
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[1 << 14];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
            bytes.append(chunk, got);
        }
        std::fclose(file);
    }
    return bytes;
}

void WriteAll(const std::filesystem::path& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Fail("cannot write " + path.string());
    }
    // Opening with "wb" already leaves an empty file, so an empty text needs no fwrite.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        Fail("cannot write " + path.string());
    }
    std::fclose(file);
}

} // namespace

std::string PackInput(std::string_view header, const DatabaseFiles& files)
{
    std::string input(header);
    for (const std::string& file : files) {
        input += file;
        input += kFileSeparator;
    }
    return input;
}

DatabaseFiles UnpackFiles(std::string_view body)
{
    DatabaseFiles files;
    for (std::string& file : files) {
        // Worked case: the body "abc\n--8<--\nxyz" gives "abc", then "xyz" with no separator
        // found, which takes the rest; the last two files stay empty.
        const std::size_t end = body.find(kFileSeparator);
        file = body.substr(0, end);
        body.remove_prefix(end == std::string_view::npos ? body.size()
                                                         : end + kFileSeparator.size());
    }
    return files;
}

std::vector<std::string_view> IndexLines(std::string_view index)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Worked case: "a\r\nb\rc\n" gives "a" (CR LF skipped, start 3), then "b" (lone CR, start 5),
    // then "c"; start reaches 7, the size, so no empty line follows.
    while (start < index.size()) {
        std::size_t end = index.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = index.size();
        }
        lines.push_back(index.substr(start, end - start));
        start = end + 1;
        if (end + 1 < index.size() && index[end] == '\r' && index[end + 1] == '\n') {
            ++start;
        }
    }
    return lines;
}

// Lists /proc/self/fd, which Linux provides.
int OpenDescriptorCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

void Fail(std::string_view what)
{
    std::fprintf(stderr, "broken promise: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

// The process id in the name keeps fuzzing processes that run side by side apart; remove_all
// clears whatever an earlier process with the same id left.
FuzzDatabase::FuzzDatabase()
    : root_(std::filesystem::temp_directory_path() / ("orvane-fuzz-" + std::to_string(::getpid())))
{
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / database::kDatabaseDir);
}

FuzzDatabase::~FuzzDatabase()
{
    // The error_code form reports failure in ignored instead of throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void FuzzDatabase::Lay(const DatabaseFiles& files)
{
    const std::filesystem::path db = root_ / database::kDatabaseDir;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A file that the previous input laid as it is now needs no writing: it was checked
        // unchanged after that input ran.
        if (!written_ || files[i] != laid_[i]) {
            WriteAll(db / kFileNames[i], files[i]);
        }
    }
    // laid_ starts as four empty strings, so without written_ an empty file of the first input
    // would match and never be created.
    laid_ = files;
    written_ = true;
    std::error_code ignored;
    std::filesystem::remove(root_ / database::kScratchPath, ignored);
}

void FuzzDatabase::ExpectOnlyScratchWritten() const
{
    const std::filesystem::path db = root_ / database::kDatabaseDir;
    for (std::size_t i = 0; i < laid_.size(); ++i) {
        if (ReadAll(db / kFileNames[i]) != laid_[i]) {
            Fail(std::string(kFileNames[i]) + " was changed");
        }
    }
    // The scratch file is looked for by name, and only among db/'s own entries.
    const std::string scratch = std::filesystem::path(database::kScratchPath).filename().string();
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(db)) {
        const std::string name = entry.path().filename().string();
        // Only a regular file by that name is passed over; a folder by the scratch name counts as
        // an unknown entry.
        if (name == scratch && entry.is_regular_file()) {
            continue;
        }
        bool known = false;
        for (std::string_view file : kFileNames) {
            known = known || name == file;
        }
        if (!known) {
            Fail("db/ gained " + name);
        }
        ++entries;
    }
    // Every entry counted here bears one of the four names, and names in a folder are unique, so
    // fewer than four means one is gone.
    if (entries != static_cast<int>(kFileNames.size())) {
        Fail("a database file went missing");
    }
    int above = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root_)) {
        ++above;
    }
    if (above != 1) {
        Fail("the folder that holds db/ gained an entry");
    }
}

// A missing scratch file reads as empty, through ReadAll.
std::string FuzzDatabase::Scratch() const
{
    return ReadAll(root_ / database::kScratchPath);
}

} // namespace orvane::fuzz

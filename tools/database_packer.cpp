#include "database_packer.h"

#include "database/database_files.h"
#include "database/descrambler.h"
#include "database/index_reader.h"
#include "database/index_record.h"
#include "database/solve_loader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orvane::tools
{
namespace
{

using database::CollectionId;
using database::kBlockSize;
using database::TrimBlanks;

constexpr std::array<CollectionId, 2> kIds{CollectionId::AtoK, CollectionId::LtoZ};
constexpr int kMaxDataFiles = 100; // .db, then .d01 to .d99

std::string Where(CollectionId id, std::size_t position)
{
    return " (" + CollectionFolderName(id) + ", entry " + std::to_string(position) + ")";
}

std::string RightAligned(std::int64_t number, std::size_t width)
{
    const std::string digits = std::to_string(number);
    return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

// A file written under a temporary name beside the one it is to replace.
struct PendingFile {
    std::filesystem::path temporary;
    std::filesystem::path final;
};

// Writes the files of one collection under temporary names: its index and its data files.
class CollectionWriter final
{
public:
    CollectionWriter(CollectionId id, const std::filesystem::path& dbDir,
                     const PackOptions& options, std::vector<PendingFile>& pending,
                     Diagnostics& diagnostics)
        : id_(id), dbDir_(dbDir), options_(options), pending_(pending), diagnostics_(diagnostics)
    {
    }

    bool Write(const std::vector<SourceSolve>& solves)
    {
        std::string index;
        if (!StartDataFile(0)) {
            return false;
        }
        for (const SourceSolve& solve : solves) {
            if (size_ > options_.maxOffset && !StartDataFile(sequence_ + 1)) {
                return false;
            }
            const std::int64_t blocks = BlocksFor(solve.text);
            index += FormatIndexLine(DataFileName(id_, sequence_), size_, blocks, solve.title);
            std::string stored(solve.text);
            stored.resize(static_cast<std::size_t>(blocks) * kBlockSize, '\0');
            for (std::size_t at = 0; at < stored.size(); at += kBlockSize) {
                database::ScrambleBlock(database::Block(stored.data() + at, kBlockSize));
            }
            if (std::fwrite(stored.data(), 1, stored.size(), data_->get()) != stored.size()) {
                return Failed("cannot write " + Quoted(pending_.back().temporary.string()));
            }
            size_ += static_cast<std::int64_t>(stored.size());
        }
        if (!FinishDataFile()) {
            return false;
        }
        const std::filesystem::path indexPath =
            dbDir_ / std::filesystem::path(database::CollectionFor(id_).indexPath).filename();
        const std::filesystem::path temporary = TemporaryFor(indexPath);
        pending_.push_back({temporary, indexPath});
        if (!WriteFileBytes(temporary, index)) {
            return Failed("cannot write " + Quoted(temporary.string()));
        }
        return true;
    }

private:
    static std::filesystem::path TemporaryFor(const std::filesystem::path& final)
    {
        return final.parent_path() /
               (final.filename().string() + ".packing-" + std::to_string(::getpid()));
    }

    bool StartDataFile(int sequence)
    {
        if (!FinishDataFile()) {
            return false;
        }
        if (sequence >= kMaxDataFiles) {
            return Failed("collection " + CollectionFolderName(id_) + " needs more than " +
                          std::to_string(kMaxDataFiles) + " data files");
        }
        sequence_ = sequence;
        size_ = 0;
        const std::filesystem::path final = dbDir_ / DataFileName(id_, sequence);
        const std::filesystem::path temporary = TemporaryFor(final);
        pending_.push_back({temporary, final});
        data_.emplace(std::fopen(temporary.c_str(), "wb"));
        if (data_->get() == nullptr) {
            return Failed("cannot create " + Quoted(temporary.string()));
        }
        return true;
    }

    bool FinishDataFile()
    {
        if (data_ && !data_->Close()) {
            return Failed("cannot write " + Quoted(pending_.back().temporary.string()));
        }
        return true;
    }

    bool Failed(std::string message)
    {
        diagnostics_.errors.push_back(std::move(message));
        return false;
    }

    CollectionId id_;
    std::filesystem::path dbDir_;
    const PackOptions& options_;
    std::vector<PendingFile>& pending_;
    Diagnostics& diagnostics_;
    std::optional<database::ScopedFile> data_;
    int sequence_ = 0;
    std::int64_t size_ = 0;
};

// True for a further data file of a collection: its stem, ".d" and two digits.
bool IsFurtherDataFile(CollectionId id, const std::string& name)
{
    const std::string stem = CollectionFolderName(id) + ".d";
    return name.size() == stem.size() + 2 && name.compare(0, stem.size(), stem) == 0 &&
           std::isdigit(static_cast<unsigned char>(name[stem.size()])) &&
           std::isdigit(static_cast<unsigned char>(name[stem.size() + 1]));
}

void RemoveStaleDataFiles(const std::filesystem::path& dbDir,
                          const std::vector<PendingFile>& written)
{
    std::set<std::string> keep;
    for (const PendingFile& file : written) {
        keep.insert(file.final.filename().string());
    }
    std::error_code error;
    std::vector<std::filesystem::path> stale;
    for (std::filesystem::directory_iterator it(dbDir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        for (const auto id : kIds) {
            if (IsFurtherDataFile(id, name) && !keep.contains(name)) {
                stale.push_back(it->path());
            }
        }
    }
    for (const auto& path : stale) {
        std::filesystem::remove(path, error);
    }
}

// Reads the solve of one index record as the program shows it.
bool ReadSolve(const std::filesystem::path& root, const database::IndexRecord& record,
               std::string& text, std::string& problem)
{
    text.clear();
    if (record.blockCount == 0) {
        return true;
    }
    const database::DatabaseFolder folder(root);
    const auto name = folder.DataFileName(record.dataFile);
    const database::FileHandle data = name ? folder.OpenForReading(*name) : database::FileHandle();
    if (!data) {
        problem = "cannot read its data file " + Quoted(record.dataFile) + ": " +
                  ReadFailureReason(database::DatabaseDirOf(root) / record.dataFile);
        return false;
    }
    std::array<char, kBlockSize> block{};
    for (std::int64_t i = 1; i <= record.blockCount; ++i) {
        const std::int64_t at = record.offset + (i - 1) * static_cast<std::int64_t>(kBlockSize);
        if (database::ReadAt(data.get(), block.data(), block.size(), at) != block.size()) {
            problem = "its blocks run past the end of " + Quoted(record.dataFile);
            return false;
        }
        database::DescrambleBlock(block);
        const std::string_view plain(block.data(), block.size());
        text += i == record.blockCount ? TrimBlanks(plain) : plain;
    }
    return true;
}

} // namespace

std::string DataFileName(CollectionId id, int sequence)
{
    if (sequence == 0) {
        return std::filesystem::path(database::CollectionFor(id).dataPath).filename().string();
    }
    const std::string digits = std::to_string(sequence);
    return CollectionFolderName(id) + ".d" + (digits.size() < 2 ? "0" : "") + digits;
}

std::string FormatIndexLine(std::string_view dataFile, std::int64_t offset, std::int64_t blocks,
                            std::string_view title)
{
    std::string name(dataFile);
    name.resize(11, ' ');
    return name + "    " + RightAligned(offset, 7) + "       " + RightAligned(blocks, 2) + "   " +
           std::string(title) + "\r\n";
}

std::int64_t BlocksFor(std::string_view text)
{
    return static_cast<std::int64_t>((text.size() + kBlockSize - 1) / kBlockSize);
}

bool CheckSource(const SourceDatabase& source, Diagnostics& diagnostics)
{
    const std::size_t errorsBefore = diagnostics.errors.size();
    for (const auto id : kIds) {
        std::set<std::string_view> seen;
        std::size_t position = 0;
        for (const SourceSolve& solve : source.Solves(id)) {
            ++position;
            const std::string name = Quoted(solve.title) + Where(id, position);
            if (solve.title.find_first_of("\r\n") != std::string::npos) {
                diagnostics.errors.push_back("the title " + name +
                                             " holds a line break (CR or LF), which would end "
                                             "its index line");
            }
            if (solve.text.find('\0') != std::string::npos) {
                diagnostics.errors.push_back("the text of " + name +
                                             " holds a NUL byte, which the program shows as a "
                                             "blank");
            }
            const std::int64_t blocks = BlocksFor(solve.text);
            if (blocks > kMaxSolveBlocks) {
                diagnostics.errors.push_back(
                    "the text of " + name + " takes " + std::to_string(blocks) +
                    " blocks; a solve holds at most " + std::to_string(kMaxSolveBlocks) +
                    " blocks (" + std::to_string(kMaxSolveBlocks * kBlockSize) + " bytes)");
            }
            if (!seen.insert(solve.title).second) {
                diagnostics.warnings.push_back("the title " + name +
                                               " appears earlier in the same collection; only "
                                               "the first one can be opened");
            }
            if (blocks > 0) {
                const std::string_view last =
                    std::string_view(solve.text)
                        .substr(static_cast<std::size_t>(blocks - 1) * kBlockSize);
                if (last.front() == ' ') {
                    diagnostics.warnings.push_back(
                        "the text of " + name +
                        " has blanks at the start of its last block, which the program drops");
                }
                if (last.back() == ' ') {
                    diagnostics.warnings.push_back("the text of " + name +
                                                   " ends in blanks, which the program drops");
                }
            }
        }
    }
    return diagnostics.errors.size() == errorsBefore;
}

bool PackDatabase(const SourceDatabase& source, const std::filesystem::path& root,
                  Diagnostics& diagnostics, const PackOptions& options)
{
    if (!CheckSource(source, diagnostics)) {
        return false;
    }
    const std::filesystem::path dbDir = root / database::kDatabaseDir;
    std::error_code error;
    std::filesystem::create_directories(dbDir, error);
    if (error) {
        diagnostics.errors.push_back("cannot create " + Quoted(dbDir.string()) + ": " +
                                     error.message());
        return false;
    }

    std::vector<PendingFile> pending;
    bool ok = true;
    for (const auto id : kIds) {
        CollectionWriter writer(id, dbDir, options, pending, diagnostics);
        if (!writer.Write(source.Solves(id))) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        for (const PendingFile& file : pending) {
            std::filesystem::remove(file.temporary, error);
        }
        return false;
    }
    // Data files first, so that a new index never names a data file that is not yet in place.
    std::stable_partition(pending.begin(), pending.end(),
                          [](const PendingFile& file) { return file.final.extension() != ".map"; });
    for (const PendingFile& file : pending) {
        std::filesystem::rename(file.temporary, file.final, error);
        if (error) {
            diagnostics.errors.push_back("cannot put " + Quoted(file.final.string()) +
                                         " in place: " + error.message());
            ok = false;
        }
    }
    if (ok) {
        RemoveStaleDataFiles(dbDir, pending);
    }
    return ok;
}

bool UnpackDatabase(const std::filesystem::path& root, SourceDatabase& source,
                    Diagnostics& diagnostics)
{
    const std::size_t errorsBefore = diagnostics.errors.size();
    for (const auto id : kIds) {
        std::vector<SourceSolve>& solves = source.Solves(id);
        solves.clear();
        const std::filesystem::path indexPath = root / database::CollectionFor(id).indexPath;
        database::IndexLineReader index;
        if (!index.Open(indexPath)) {
            diagnostics.errors.push_back("cannot read " + Quoted(indexPath.string()) + ": " +
                                         ReadFailureReason(indexPath));
            continue;
        }
        while (const auto line = index.NextLine()) {
            const database::IndexRecord record = database::ReadIndexRecord(*line);
            SourceSolve solve{record.title, {}};
            std::string problem;
            if (!ReadSolve(root, record, solve.text, problem)) {
                diagnostics.errors.push_back("the solve " + Quoted(solve.title) +
                                             Where(id, solves.size() + 1) + ": " + problem);
            }
            solves.push_back(std::move(solve));
        }
        if (index.Failed()) {
            diagnostics.errors.push_back(
                "cannot read " + Quoted(indexPath.string()) + " to its end: " +
                std::error_code(index.Error(), std::generic_category()).message());
        }
    }
    return diagnostics.errors.size() == errorsBefore;
}

} // namespace orvane::tools

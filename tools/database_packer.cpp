/*
 * Converts between a source database, which holds titles and texts per collection, and the packed
 * database files. PackDatabase validates with CheckSource and opens a PackFolder. One
 * CollectionWriter per collection then writes that collection's data files and index, and the
 * folder is committed, dropping the old entries DroppedByPack picks. UnpackDatabase reads each
 * index line, loads its blocks with ReadSolve and collects errors without stopping. Both report
 * through Diagnostics and succeed only when they added no new error.
 */
#include "database_packer.h"

#include "database/database_files.h"
#include "database/descrambler.h"
#include "database/index_reader.h"
#include "database/index_record.h"
#include "database/solve_loader.h"
#include "database_index.h"
#include "pack_folder.h"
#include "utf8_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <system_error>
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

// Locates a solve in messages by its collection folder name and its 1-based position in that
// collection.
std::string Where(CollectionId id, std::size_t position)
{
    return " (" + CollectionFolderName(id) + ", entry " + std::to_string(position) + ")";
}

// Pads with leading blanks up to `width`; a longer number comes back whole and overruns its
// columns. RightAligned(42, 7) gives five blanks and then 42.
std::string RightAligned(std::int64_t number, std::size_t width)
{
    const std::string digits = std::to_string(number);
    return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

// Writes the files of one collection into the folder a pack builds: its index and its data
// files.
class CollectionWriter final
{
public:
    CollectionWriter(CollectionId id, PackFolder& folder, const PackOptions& options,
                     std::vector<std::string>& written, Diagnostics& diagnostics)
        : id_(id), folder_(folder), options_(options), written_(written), diagnostics_(diagnostics)
    {
    }

    // Each solve is appended at the current offset of the current data file. The index text builds
    // up in memory and is written only after the last data file closes, so no index is written
    // when a data file failed.
    bool Write(const std::vector<SourceSolve>& solves)
    {
        std::string index;
        if (!StartDataFile(0)) {
            return false;
        }
        for (const SourceSolve& solve : solves) {
            // The check comes before the write, so a file can pass maxOffset by one solve; only
            // the starting offset put in the index must fit. With maxOffset 2048 and one-block
            // solves, solves at 0, 1024 and 2048 share a file, and the fourth, with size_ at 3072,
            // starts the next one.
            if (size_ > options_.maxOffset && !StartDataFile(sequence_ + 1)) {
                return false;
            }
            const std::int64_t blocks = BlocksFor(solve.text);
            // The line is formed before size_ advances, so it records where the solve starts.
            index += FormatIndexLine(DataFileName(id_, sequence_), size_, blocks, solve.title);
            std::string stored(solve.text);
            // NUL-pads the last block to a whole block. An empty text has zero blocks and writes
            // no bytes, but it still gets an index line.
            stored.resize(static_cast<std::size_t>(blocks) * kBlockSize, '\0');
            for (std::size_t at = 0; at < stored.size(); at += kBlockSize) {
                // Each block is scrambled in place on its own, which matches the per-block
                // descrambling that ReadSolve does.
                database::ScrambleBlock(database::Block(stored.data() + at, kBlockSize));
            }
            if (std::string why; !WriteAll(data_.get(), stored, why)) {
                return Failed("cannot write " + Quoted(DataFileName(id_, sequence_)) + ": " + why);
            }
            size_ += static_cast<std::int64_t>(stored.size());
        }
        if (!FinishDataFile()) {
            return false;
        }
        const std::string indexName =
            std::filesystem::path(database::CollectionFor(id_).indexPath).filename().string();
        std::string why;
        database::FileHandle file = folder_.Create(indexName, why);
        if (!file || !WriteAll(file.get(), index, why)) {
            return Failed("cannot write " + Quoted(indexName) + ": " + why);
        }
        written_.push_back(indexName);
        // When the close fails, Failed records the error and returns false, which makes the whole
        // expression false.
        return CloseWritten(file, why) || Failed("cannot write " + Quoted(indexName) + ": " + why);
    }

private:
    // Closes the previous data file first, so written_.back() still names that file if its close
    // fails. It then resets the offset to 0 and creates the next file. Sequence 0 is the main data
    // file, and 100 or more is refused.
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
        const std::string name = DataFileName(id_, sequence);
        std::string why;
        data_ = folder_.Create(name, why);
        if (!data_) {
            return Failed(why);
        }
        written_.push_back(name);
        return true;
    }

    bool FinishDataFile()
    {
        if (std::string why; !CloseWritten(data_, why)) {
            // A write error that only shows at close is reported under the last name pushed to
            // written_, the data file that was open.
            return Failed("cannot write " + Quoted(written_.back()) + ": " + why);
        }
        return true;
    }

    // Records the message and returns false, so callers can return its result directly.
    bool Failed(std::string message)
    {
        diagnostics_.errors.push_back(std::move(message));
        return false;
    }

    CollectionId id_;
    PackFolder& folder_;
    const PackOptions& options_;
    std::vector<std::string>& written_;
    Diagnostics& diagnostics_;
    // The open data file, replaced by each StartDataFile.
    database::FileHandle data_;
    // Number of the current data file.
    int sequence_ = 0;
    // Bytes written to the current data file so far, which is also the offset of the next solve.
    std::int64_t size_ = 0;
};

// True for a further data file of a collection: its stem, ".d" and two digits, the letters in
// any case.
bool IsFurtherDataFile(CollectionId id, std::string_view name)
{
    // For folder name ibm_a-k, "IBM_A-K.D07" matches, but "ibm_a-k.d7" (too short) and
    // "ibm_a-k.db" (not digits) do not.
    const std::string stem = CollectionFolderName(id) + ".d";
    return name.size() == stem.size() + 2 &&
           database::SameNameIgnoringCase(name.substr(0, stem.size()), stem) &&
           std::isdigit(static_cast<unsigned char>(name[stem.size()])) &&
           std::isdigit(static_cast<unsigned char>(name[stem.size() + 1]));
}

// Entries of the old db/ that a pack does not keep: its database files and further data files (of
// which the new index names only those it wrote), in any letter case, since the program reads
// them so ("IBM_A-K.MAP" beside the new "ibm_a-k.map" would be a stale copy); and the temporary
// files of packs of the earlier design, which wrote beside the files they replaced.
bool DroppedByPack(std::string_view name)
{
    for (const auto id : kIds) {
        const database::Collection& collection = database::CollectionFor(id);
        if (database::SameNameIgnoringCase(name, database::FileNameOf(collection.indexPath)) ||
            database::SameNameIgnoringCase(name, database::FileNameOf(collection.dataPath)) ||
            IsFurtherDataFile(id, name)) {
            return true;
        }
    }
    // Matches a name holding ".packing-" (9 characters) followed only by digits, or by nothing.
    // "ibm_a-k.map.packing-123" is dropped and "x.packing-12x" is kept; rfind takes the last
    // occurrence.
    const std::size_t packing = name.rfind(".packing-");
    return packing != std::string_view::npos &&
           name.find_first_not_of("0123456789", packing + 9) == std::string_view::npos;
}

// Reads the solve of one index record as the program shows it.
bool ReadSolve(const std::filesystem::path& root, const database::IndexRecord& record,
               std::string& text, std::string& problem)
{
    text.clear();
    // A zero-block record is an empty solve and needs no data file, so a missing file is no error
    // for it.
    if (record.blockCount == 0) {
        return true;
    }
    // The data file is found in any letter case, as the index is. When no entry matches, the
    // handle stays empty and the failure is reported.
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
        // Block i starts (i-1)*1024 bytes past the record's offset, so offset 2048 with 3 blocks
        // reads at 2048, 3072 and 4096.
        const std::int64_t at = record.offset + (i - 1) * static_cast<std::int64_t>(kBlockSize);
        // A short read means the record claims more bytes than the file holds. The text read so
        // far stays in `text`.
        if (database::ReadAt(data.get(), block.data(), block.size(), at) != block.size()) {
            problem = "its blocks run past the end of " + Quoted(record.dataFile);
            return false;
        }
        database::DescrambleBlock(block);
        const std::string_view plain(block.data(), block.size());
        // Only the last block is trimmed, as the loader does; blanks in earlier blocks stay.
        text += i == record.blockCount ? TrimBlanks(plain) : plain;
    }
    return true;
}

} // namespace

std::string DataFileName(CollectionId id, int sequence)
{
    // Sequence 0 uses the collection's own data file name. The others are built from the folder
    // name with at least two digits: 7 gives .d07 and 42 gives .d42.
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
    // resize also cuts a name longer than 11 columns.
    name.resize(11, ' ');
    // FormatIndexLine("ibm_a-k.db", 1024, 2, "Alpha") gives "ibm_a-k.db" and one blank, four
    // blanks, "   1024", seven blanks, " 2", three blanks, "Alpha" and CR LF.
    return name + "    " + RightAligned(offset, 7) + "       " + RightAligned(blocks, 2) + "   " +
           std::string(title) + "\r\n";
}

std::int64_t BlocksFor(std::string_view text)
{
    // Ceiling division: 0 bytes gives 0 blocks, 1 to 1024 give 1, and 1025 gives 2.
    return static_cast<std::int64_t>((text.size() + kBlockSize - 1) / kBlockSize);
}

bool CheckSource(const SourceDatabase& source, Diagnostics& diagnostics)
{
    // Compares with the count on entry, so errors already in diagnostics from earlier steps do not
    // fail this check.
    const std::size_t errorsBefore = diagnostics.errors.size();
    for (const auto id : kIds) {
        // Kept per collection, so the same title in both collections is no duplicate. The views
        // point into the source's titles, which outlive the set.
        std::set<std::string_view> seen;
        std::size_t position = 0;
        for (const SourceSolve& solve : source.Solves(id)) {
            ++position;
            const std::string name =
                QuotedFromDatabase(solve.title, diagnostics.titlesAsBytes) + Where(id, position);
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
            // A duplicate is only a warning, since it can still be stored.
            if (!seen.insert(solve.title).second) {
                diagnostics.warnings.push_back("the title " + name +
                                               " appears earlier in the same collection; only "
                                               "the first one can be opened");
            }
            if (blocks > 0) {
                // The last block starts at (blocks-1)*1024, so a 1500-byte text's last block is
                // its final 476 bytes. Since blocks > 0, the view is never empty and front and
                // back are valid.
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
    // options.step goes to the folder, so each step of the pack can be asked first.
    PackFolder folder(root, options.step);
    if (std::string why; !folder.Open(why)) {
        diagnostics.errors.push_back(why);
        return false;
    }
    std::vector<std::string> written;
    // Both collections write into the same new folder. A failure returns before Commit, so db/ is
    // not replaced.
    for (const auto id : kIds) {
        CollectionWriter writer(id, folder, options, written, diagnostics);
        if (!writer.Write(source.Solves(id))) {
            return false;
        }
    }
    std::string why;
    // Commit leaves out the old entries DroppedByPack matches and may add warnings of its own.
    if (!folder.Commit(DroppedByPack, diagnostics.warnings, why)) {
        diagnostics.errors.push_back(why);
        return false;
    }
    return true;
}

bool UnpackDatabase(const std::filesystem::path& root, SourceDatabase& source,
                    Diagnostics& diagnostics)
{
    const std::size_t errorsBefore = diagnostics.errors.size();
    for (const auto id : kIds) {
        std::vector<SourceSolve>& solves = source.Solves(id);
        // Each list is cleared first, so an index that fails to open leaves that list empty while
        // the other collection is still read.
        solves.clear();
        database::IndexLineReader index;
        std::string failure;
        const std::filesystem::path indexPath = OpenIndex(root, id, index, failure);
        if (!index.IsOpen()) {
            diagnostics.errors.push_back(failure);
            continue;
        }
        while (const auto line = index.NextLine()) {
            const database::IndexRecord record = database::ReadIndexRecord(*line);
            SourceSolve solve{record.title, {}};
            std::string problem;
            // A solve that cannot be read is still kept, with whatever text was read, so the list
            // stays in index order.
            if (!ReadSolve(root, record, solve.text, problem)) {
                diagnostics.errors.push_back(
                    "the solve " + QuotedFromDatabase(solve.title, diagnostics.titlesAsBytes) +
                    Where(id, solves.size() + 1) + ": " + problem);
            }
            solves.push_back(std::move(solve));
        }
        // A read error partway through the index keeps the solves already read and adds one error.
        if (index.Failed()) {
            diagnostics.errors.push_back("cannot read " + QuotedPath(indexPath) +
                                         " to its end: " + database::SystemReason(index.Error()));
        }
    }
    return diagnostics.errors.size() == errorsBefore;
}

} // namespace orvane::tools

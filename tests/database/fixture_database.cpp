/*
 * Builds small databases on disk for tests. Each FixtureDatabase makes its own temporary folder
 * holding empty index and data files for every collection. AddSolveIn appends block-padded,
 * scrambled text to a data file, then appends an index line recording where that text starts and
 * how many blocks it spans. IndexLine and ScrambledBlocks are exposed so tests can build the same
 * bytes themselves.
 */
#include "fixture_database.h"

#include "database/descrambler.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace orvane::testing
{
namespace
{

std::string Padded(std::string_view text, std::size_t width)
{
    // Longer text is cut and shorter text is filled with blanks, so "ibm_a-k.db" at width 11 gains
    // one blank.
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

std::string RightAligned(std::int64_t number, std::size_t width)
{
    std::string digits = std::to_string(number);
    // A number wider than the field is not cut: 123 at width 2 takes three columns and shifts
    // every column after it.
    return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

} // namespace

std::string IndexLine(std::string_view dataFile, std::int64_t offset, std::int64_t blockCount,
                      std::string_view title)
{
    // Columns 1-11 name, 12-15 unused, 16-22 offset, 23-29 unused, 30-31 blocks, 32-34 unused.
    return Padded(dataFile, 11) + "    " + RightAligned(offset, 7) + "       " +
           RightAligned(blockCount, 2) + "   " + std::string(title) + "\r\n";
}

std::string ScrambledBlocks(std::string_view text)
{
    std::string stored(text);
    // Rounds up to whole blocks: 1025 bytes gives 2 blocks, and empty text gives 0 blocks and an
    // empty result.
    const std::size_t blocks = (stored.size() + database::kBlockSize - 1) / database::kBlockSize;
    stored.resize(blocks * database::kBlockSize, '\0');
    for (std::size_t i = 0; i < blocks; ++i) {
        database::ScrambleBlock(
            database::Block(stored.data() + i * database::kBlockSize, database::kBlockSize));
    }
    return stored;
}

FixtureDatabase::FixtureDatabase()
{
    // The process id plus this counter keeps folder names distinct across fixtures in one process
    // and across test processes running at once.
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("orvane-fixture-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears any leftover folder of the same name so each fixture starts empty.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "db");
    for (const auto& collection : database::kCollections) {
        const std::ofstream emptyIndex(root_ / collection.indexPath, std::ios::binary);
        const std::ofstream emptyData(root_ / collection.dataPath, std::ios::binary);
    }
}

FixtureDatabase::~FixtureDatabase()
{
    std::error_code ignored;
    // A test may strip permissions from db; adding them back lets remove_all descend into it.
    // Errors are ignored so cleanup never throws out of the destructor.
    std::filesystem::permissions(root_ / "db", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path FixtureDatabase::Db(std::string_view name) const
{
    return root_ / "db" / std::string(name);
}

void FixtureDatabase::Write(std::string_view name, std::string_view bytes)
{
    std::ofstream out(Db(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also sets the fail state, so a missing or non-directory db folder throws here
    // too.
    if (!out) {
        throw std::runtime_error("cannot write fixture file " + std::string(name));
    }
}

void FixtureDatabase::Append(std::string_view name, std::string_view bytes)
{
    std::ofstream out(Db(name), std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot append to fixture file " + std::string(name));
    }
}

std::string FixtureDatabase::Read(std::string_view name) const
{
    std::ifstream in(Db(name), std::ios::binary);
    // A file that cannot be opened reads as an empty string, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void FixtureDatabase::Remove(std::string_view name)
{
    std::filesystem::remove(Db(name));
}

std::string FixtureDatabase::AddSolve(database::CollectionId collection, std::string_view title,
                                      std::string_view text)
{
    const std::string dataFile =
        std::filesystem::path(database::CollectionFor(collection).dataPath).filename().string();
    return AddSolveIn(dataFile, collection, title, text);
}

std::string FixtureDatabase::AddSolveIn(std::string_view dataFile,
                                        database::CollectionId collection, std::string_view title,
                                        std::string_view text)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(Db(dataFile), error);
    // A missing data file counts as size 0. Otherwise the solve starts where the file ended, so
    // after one stored block the offset is 1024.
    const std::int64_t offset = error ? 0 : static_cast<std::int64_t>(size);
    const std::string stored = ScrambledBlocks(text);
    Append(dataFile, stored);
    std::string line = IndexLine(
        dataFile, offset, static_cast<std::int64_t>(stored.size() / database::kBlockSize), title);
    const std::string indexName =
        std::filesystem::path(database::CollectionFor(collection).indexPath).filename().string();
    Append(indexName, line);
    return line;
}

} // namespace orvane::testing

// make_seed_corpus OUTDIR [SAMPLE_DB]: writes the seed inputs of the fuzz targets into
// OUTDIR/<target>/. The seeds come from small made-up databases and, where SAMPLE_DB names a
// folder holding the sample database, from slices of it small enough to fuzz quickly.
#include "database/collections.h"
#include "database/descrambler.h"
#include "database/index_record.h"
#include "fixture_database.h"
#include "fuzz_database.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>

namespace
{

using namespace orvane;
using database::CollectionId;
using fuzz::DatabaseFiles;
using testing::IndexLine;
using testing::ScrambledBlocks;

namespace fs = std::filesystem;

// A slice of the sample: this many consecutive lines of each index, their solves copied into
// data files of their own.
constexpr std::size_t kSliceLines = 4;
constexpr std::int64_t kSliceBlocks = 12;
constexpr std::size_t kSampleSlices = 8;
constexpr std::size_t kSampleRecordLines = 40;

class CorpusWriter final
{
public:
    explicit CorpusWriter(fs::path dir) : dir_(std::move(dir)) { fs::create_directories(dir_); }
    void Add(std::string_view input)
    {
        std::ofstream(dir_ / ("seed-" + std::to_string(count_++)), std::ios::binary)
            .write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    int Count() const { return count_; }

private:
    fs::path dir_;
    int count_ = 0;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds a solve to a made-up database: its blocks at the end of the data file, its line at the end
// of the index.
void AddSolve(DatabaseFiles& files, CollectionId collection, std::string_view title,
              std::string_view text, std::string_view lineEnd = "\r\n")
{
    const std::size_t index = collection == CollectionId::AtoK ? 0 : 2;
    const std::string dataFile(database::CollectionFor(collection).dataPath.substr(3));
    const std::string stored = ScrambledBlocks(text);
    std::string line =
        IndexLine(dataFile, static_cast<std::int64_t>(files[index + 1].size()),
                  static_cast<std::int64_t>(stored.size() / database::kBlockSize), title);
    line.resize(line.size() - 2);
    files[index] += line + std::string(lineEnd);
    files[index + 1] += stored;
}

std::vector<DatabaseFiles> MadeUpDatabases()
{
    DatabaseFiles plain;
    AddSolve(plain, CollectionId::AtoK, "Amber Quest", "Go north.\r\nTake the lamp.\r\n");
    AddSolve(plain, CollectionId::AtoK, "Keep",
             std::string(1024, 'a') + "  " + std::string(1022, 'b') + "  Last line.\r\n");
    AddSolve(plain, CollectionId::AtoK, "Empty", "");
    AddSolve(plain, CollectionId::LtoZ, "Lantern Hollow", std::string(1500, 'l') + ".");
    AddSolve(plain, CollectionId::LtoZ, "Zephyr", "Walk east.\r\n");

    DatabaseFiles lineEnds;
    AddSolve(lineEnds, CollectionId::AtoK, "Lone LF", "one", "\n");
    AddSolve(lineEnds, CollectionId::AtoK, "Lone CR", "two", "\r");
    AddSolve(lineEnds, CollectionId::LtoZ, "No line end", "three", "");

    DatabaseFiles broken = plain;
    broken[0] += IndexLine("missing.db", 0, 2, "Missing");
    broken[0] += IndexLine("ibm_a-k.db", 9999999, 1, "Far");
    broken[0] += IndexLine("../ibm_a-k.db", 0, 1, "Outside");
    broken[2] += IndexLine("IBM_L-Z.DB", 0, 99, "Case and count");
    broken[2] += IndexLine("ibm_l-z.db", 0, 1, "").substr(0, 20) + "\r\n";
    broken[1].resize(broken[1].size() - 100);
    return {plain, lineEnds, broken};
}

// Slices of the sample database, each solve's line rewritten to its place in the slice.
std::vector<DatabaseFiles> SampleSlices(const fs::path& sample)
{
    std::vector<DatabaseFiles> slices;
    std::array<std::string, 4> whole;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        whole[i] = ReadFile(sample / fuzz::kFileNames[i]);
    }
    if (whole[0].empty() || whole[2].empty()) {
        return slices;
    }
    const std::vector<std::string_view> lines[2] = {fuzz::IndexLines(whole[0]),
                                                    fuzz::IndexLines(whole[2])};
    for (std::size_t slice = 0; slice < kSampleSlices; ++slice) {
        DatabaseFiles files;
        for (std::size_t c = 0; c < 2; ++c) {
            const std::size_t first = slice * lines[c].size() / kSampleSlices;
            std::int64_t blocks = 0;
            for (std::size_t i = first; i < lines[c].size() && i < first + kSliceLines; ++i) {
                const database::IndexRecord record = database::ReadIndexRecord(lines[c][i]);
                if (blocks + record.blockCount > kSliceBlocks) {
                    break;
                }
                blocks += record.blockCount;
                const std::size_t size =
                    static_cast<std::size_t>(record.blockCount) * database::kBlockSize;
                std::string_view data = whole[c * 2 + 1];
                data = data.substr(std::min(static_cast<std::size_t>(record.offset), data.size()));
                files[c * 2] +=
                    IndexLine(record.dataFile, static_cast<std::int64_t>(files[c * 2 + 1].size()),
                              record.blockCount, record.title);
                files[c * 2 + 1] += data.substr(0, size);
            }
        }
        slices.push_back(files);
    }
    return slices;
}

// Seeds of the text targets: titles of the databases (and the whole sample A to K index, whose
// titles share beginnings and hold letters above 127), with a few texts of the characters the
// code page keeps in bytes 0x80 to 0x9F.
void WriteTextSeeds(const fs::path& out, const std::vector<DatabaseFiles>& databases,
                    const fs::path& sample)
{
    std::vector<std::string> titles{"Caf\xE9 \xC9T\xC9 \x8Cuvre \x80"
                                    "5 \x92quoted\x92 \x96 dash",
                                    "\x8A\x9A\x8E\x9E\x9F\xFF\xB5\xDF \x85 \x93\x94",
                                    "The Quest for the Crown - \xC0 \xE0 [ _ ~"};
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    titles.push_back(all);
    std::vector<DatabaseFiles> sources = databases;
    if (!sample.empty()) {
        DatabaseFiles indexes;
        indexes[0] = ReadFile(sample / fuzz::kFileNames[0]);
        sources.push_back(indexes);
    }
    for (const DatabaseFiles& files : sources) {
        for (int c = 0; c < 2; ++c) {
            for (const std::string_view line : fuzz::IndexLines(files[c * 2]))
                titles.emplace_back(database::TitleField(line));
        }
    }

    CorpusWriter ansi(out / "ansi_text_fuzzer");
    CorpusWriter find(out / "find_text_fuzzer");
    CorpusWriter finder(out / "title_finder_fuzzer");
    CorpusWriter sort(out / "sort_order_fuzzer");
    constexpr std::size_t kTitlesPerSeed = 40;
    constexpr std::size_t kSeedsPerTarget = 64;
    for (std::size_t i = 0; i < titles.size() && i < kSeedsPerTarget; ++i) {
        const std::string& title = titles[i];
        ansi.Add(title);
        // From the start, a piece of five letters upper-cased; then picked characters.
        find.Add(std::string("\x00\x05\x06", 3) + title);
        find.Add(std::string("\x03\x04\x01", 3) + title);
        finder.Add(std::string("\x04\x02", 2) + title);
        finder.Add(std::string("\x06\x01", 2) + title);
    }
    for (std::size_t first = 0; first < titles.size(); first += kTitlesPerSeed) {
        std::string seed = "Shared beginning ";
        for (std::size_t i = first; i < std::min(titles.size(), first + kTitlesPerSeed); ++i) {
            std::string title = titles[i];
            std::replace(title.begin(), title.end(), '\n', ' ');
            seed += '\n' + std::string(1, static_cast<char>(i % 4)) + title;
        }
        sort.Add(seed);
        if (sort.Count() >= static_cast<int>(kSeedsPerTarget))
            break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "Usage: make_seed_corpus OUTDIR [SAMPLE_DB]\n";
        return 64;
    }
    const fs::path out = argv[1];
    std::vector<DatabaseFiles> databases = MadeUpDatabases();
    std::vector<DatabaseFiles> sample;
    if (argc == 3) {
        sample = SampleSlices(argv[2]);
        if (sample.empty()) {
            std::cerr << "make_seed_corpus: no sample database in " << argv[2]
                      << "; seeding from made-up databases only\n";
        }
    }
    databases.insert(databases.end(), sample.begin(), sample.end());

    CorpusWriter records(out / "index_record_fuzzer");
    CorpusWriter solves(out / "solve_loader_fuzzer");
    CorpusWriter collections(out / "collection_loader_fuzzer");

    for (const DatabaseFiles& files : databases) {
        collections.Add(fuzz::PackInput({}, files));
        for (int c = 0; c < 2; ++c) {
            const std::vector<std::string_view> lines = fuzz::IndexLines(files[c * 2]);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                records.Add(lines[i]);
                // Each title once with a viewer that takes a megabyte; the first also with one
                // that takes 1024 characters, so that the shortening retry runs.
                const char header[2] = {static_cast<char>(c | (i << 1)), 0};
                solves.Add(fuzz::PackInput({header, 2}, files));
                if (i == 0) {
                    const char small[2] = {static_cast<char>(c), 2};
                    solves.Add(fuzz::PackInput({small, 2}, files));
                }
            }
        }
    }
    // The whole sample indexes for the collection loader: every line shape the sample has.
    if (argc == 3) {
        DatabaseFiles indexes;
        indexes[0] = ReadFile(fs::path(argv[2]) / fuzz::kFileNames[0]);
        indexes[2] = ReadFile(fs::path(argv[2]) / fuzz::kFileNames[2]);
        if (!indexes[0].empty()) {
            collections.Add(fuzz::PackInput({}, indexes));
            const std::vector<std::string_view> lines = fuzz::IndexLines(indexes[0]);
            for (std::size_t i = 0; i < lines.size() && i < kSampleRecordLines; ++i) {
                records.Add(lines[i]);
            }
        }
    }
    WriteTextSeeds(out, databases, argc == 3 ? fs::path(argv[2]) : fs::path());
    std::cout << "seed corpus in " << out.string() << ": " << records.Count() << " lines, "
              << solves.Count() << " solve loads, " << collections.Count() << " catalogue loads\n";
    return 0;
}

// db/ as users keep it: hard links, read-only media, an append-only folder, a full disk, oversized
// files and a disk that fails mid-file. Whatever stands in db/, a load shows the solve asked for
// (or the note alone where a solve cannot be read), changes no file but the scratch file, and
// keeps its memory bounded.
#include "database/collection_loader.h"
#include "database/index_record.h"
#include "database/solve_loader.h"
#include "fixture_database.h"
#include "media_support.h"
#include "read_failure.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orvane::database
{
namespace
{

using testing::FixtureDatabase;
using testing::IndexLine;
using testing::MediaStates;
using testing::RecordingViewer;

constexpr const char* kScratch = "velm.~m_";
// What a load may add to the peak memory of the process: a solve is at most 99 blocks, so the
// loader needs well under a megabyte; this leaves room for the test's own copies.
constexpr long kMemoryBoundKiB = 32L * 1024;

std::string SolveText(std::size_t length, char letter)
{
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i) {
        text += std::string(1, letter) + " line " + std::to_string(i) + "\r\n";
    }
    text.resize(length);
    text.back() = '.';
    return text;
}

const std::string kWanted = SolveText(99 * 1024 - 7, 'w');
const std::string kOther = SolveText(3000, 'o');

// The database every case starts from: the title asked for in the A to K collection, another
// title beside it, and a title in the L to Z collection.
void Database(FixtureDatabase& db)
{
    db.AddSolve(CollectionId::AtoK, "Other", kOther);
    db.AddSolve(CollectionId::AtoK, "Wanted", kWanted);
    db.AddSolve(CollectionId::LtoZ, "Lima", "The L to Z solve.\r\n");
}

struct MediaCase {
    std::string name;
    // Lays out db/ after Database(); fills `skip` when the system cannot make the state.
    std::function<void(FixtureDatabase&, MediaStates&, std::string& skip)> setup;
    // Whether the scratch file holds what it should after the load.
    std::function<bool(const FixtureDatabase&)> scratchAfter;
    // The file-size limit the load runs under, if any.
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

void PrintTo(const MediaCase& c, std::ostream* out)
{
    *out << c.name;
}

std::optional<std::string> ScratchOf(const FixtureDatabase& db)
{
    if (!std::filesystem::exists(db.Db(kScratch))) {
        return std::nullopt;
    }
    return db.Read(kScratch);
}

bool HoldsWanted(const FixtureDatabase& db)
{
    return ScratchOf(db) == kWanted;
}

// Leaves the scratch file holding the other title's solve, as a load of it would.
void LoadOther(FixtureDatabase& db)
{
    RecordingViewer viewer;
    LoadSolve("Other", CollectionId::AtoK, viewer, db.Root());
    ASSERT_EQ(db.Read(kScratch), kOther);
}

std::vector<MediaCase> MediaCases()
{
    return {
        {"ScratchHardLinkedToAnIndex",
         [](FixtureDatabase& db, MediaStates&, std::string&) {
             std::filesystem::create_hard_link(db.Db("ibm_l-z.map"), db.Db(kScratch));
         },
         HoldsWanted},
        {"ScratchHardLinkedOutsideTheDatabase",
         [](FixtureDatabase& db, MediaStates&, std::string&) {
             db.Write("../precious.txt", "must stay as it is");
             std::filesystem::create_hard_link(db.Root() / "precious.txt", db.Db(kScratch));
         },
         HoldsWanted},
        {"UnwritableScratchHoldingAnotherTitle",
         [](FixtureDatabase& db, MediaStates& media, std::string& skip) {
             LoadOther(db);
             media.MakeReadOnly(db.Db(kScratch), skip);
         },
         [](const FixtureDatabase& db) { return ScratchOf(db) == kOther; }},
        {"UnwritableDatabaseWithoutScratch",
         [](FixtureDatabase& db, MediaStates& media, std::string& skip) {
             media.MakeReadOnly(db.Root() / "db", skip);
         },
         [](const FixtureDatabase& db) { return !ScratchOf(db); }},
        {"UnwritableSparseGigabyteScratch",
         [](FixtureDatabase& db, MediaStates& media, std::string& skip) {
             db.Write(kScratch, "x");
             std::filesystem::resize_file(db.Db(kScratch), std::uintmax_t{1} << 30);
             media.MakeReadOnly(db.Root() / "db", skip);
         },
         [](const FixtureDatabase& db) {
             return std::filesystem::file_size(db.Db(kScratch)) == (std::uintmax_t{1} << 30);
         }},
        // 20 KB free for a solve of 99 blocks: the staging is not whole, so it is dropped and the
        // scratch file keeps the solve it held.
        {"FullDisk",
         [](FixtureDatabase& db, MediaStates& media, std::string& skip) {
             const std::filesystem::path dir = db.Root() / "db";
             std::filesystem::remove_all(dir);
             std::filesystem::create_directory(dir);
             if (!media.MountTmpfs(dir, std::size_t{256} * 1024, skip)) {
                 return;
             }
             Database(db);
             LoadOther(db);
             struct statvfs space {
             };
             ASSERT_EQ(::statvfs(dir.c_str(), &space), 0);
             const std::size_t free = space.f_bavail * space.f_frsize;
             ASSERT_GT(free, 20u * 1024);
             db.Write("filler", std::string(free - std::size_t{20} * 1024, 'f'));
         },
         [](const FixtureDatabase& db) { return ScratchOf(db) == kOther; }},
        // A file-size limit below the solve's size is a full disk to the load.
        {"FileSizeLimit", [](FixtureDatabase& db, MediaStates&, std::string&) { LoadOther(db); },
         [](const FixtureDatabase& db) { return ScratchOf(db) == kOther; }, rlim_t{64} * 1024},
        // A scratch file only its owner may read stays so when a load replaces it.
        {"PrivateScratch",
         [](FixtureDatabase& db, MediaStates&, std::string&) {
             LoadOther(db);
             ASSERT_EQ(::chmod(db.Db(kScratch).c_str(), 0600), 0);
         },
         [](const FixtureDatabase& db) {
             struct stat status {
             };
             return HoldsWanted(db) && ::stat(db.Db(kScratch).c_str(), &status) == 0 &&
                    (status.st_mode & 0777) == 0600;
         }},
        // A folder whose entries cannot be renamed or removed (append-only): a file staged there
        // could never take the scratch file's place nor go again, so none is made, as on read-only
        // media. Once with the flag set, and once with the system only reporting it, so that the
        // load's part is seen on any file system.
        {"AppendOnlyDatabase",
         [](FixtureDatabase& db, MediaStates& media, std::string& skip) {
             LoadOther(db);
             media.MakeAppendOnly(db.Root() / "db", skip);
         },
         [](const FixtureDatabase& db) { return ScratchOf(db) == kOther; }},
        {"DatabaseReportedAppendOnly",
         [](FixtureDatabase& db, MediaStates& media, std::string&) {
             LoadOther(db);
             media.ReportAppendOnly(db.Root() / "db");
         },
         [](const FixtureDatabase& db) { return ScratchOf(db) == kOther; }},
        // Links planted at the names a load of this process could stage under, pointing outside
        // db/: none is written through, and the scratch file still gets the solve.
        {"LinksPlantedAtStagingNames",
         [](FixtureDatabase& db, MediaStates&, std::string&) {
             LoadOther(db);
             db.Write("../precious.txt", "must stay as it is");
             for (int i = 0; i < 4096; ++i) {
                 std::filesystem::create_symlink("../precious.txt",
                                                 db.Db(std::string(kScratch) + "." +
                                                       std::to_string(::getpid()) + "." +
                                                       std::to_string(i)));
             }
         },
         HoldsWanted},
    };
}

class MediaTest : public ::testing::TestWithParam<MediaCase>
{
};

TEST_P(MediaTest, ShowsTheSolveAskedForAndChangesNoOtherFile)
{
    const MediaCase& c = GetParam();
    FixtureDatabase db;
    Database(db);
    MediaStates media;
    std::string skip;
    c.setup(db, media, skip);
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    const auto before = testing::ListingWithoutScratch(db.Root());

    RecordingViewer viewer;
    viewer.text = "text on view before";
    LoadReport report;
    const long resident = testing::ResidentKiB();
    testing::ResetPeakMemory();
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit unlimited = limit;
    limit.rlim_cur = std::min(c.fileSizeLimit, limit.rlim_max);
    // As the programs do: a write past the limit fails rather than ends the process.
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_TRUE(LoadSolve("Wanted", CollectionId::AtoK, viewer, db.Root(), &report));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    std::signal(SIGXFSZ, signalBefore);
    EXPECT_LT(testing::PeakResidentKiB() - resident, kMemoryBoundKiB);

    EXPECT_TRUE(viewer.text == kWanted)
        << viewer.text.substr(0, 200) << "... (" << viewer.text.size() << " characters)";
    EXPECT_EQ(viewer.text.find('\0'), std::string::npos);
    EXPECT_FALSE(report.errorNote);
    EXPECT_EQ(testing::ListingWithoutScratch(db.Root()), before);
    EXPECT_TRUE(c.scratchAfter(db));
}

INSTANTIATE_TEST_SUITE_P(States, MediaTest, ::testing::ValuesIn(MediaCases()),
                         [](const auto& test) { return test.param.name; });

// A failure that is real (a data file cut short) still gives the note, also where no scratch file
// can be written: the text then comes from what was read.
TEST(MediaTest, ReadOnlyMediaKeepTheNoteForASolveCutShort)
{
    FixtureDatabase db;
    db.Write("ibm_a-k.db", testing::ScrambledBlocks(std::string(1500, 'c') + ".").substr(0, 1500));
    db.Append("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 3, "Cut"));
    MediaStates media;
    std::string skip;
    if (!media.MakeReadOnly(db.Root() / "db", skip)) {
        GTEST_SKIP() << skip;
    }
    RecordingViewer viewer;
    LoadReport report;
    EXPECT_TRUE(LoadSolve("Cut", CollectionId::AtoK, viewer, db.Root(), &report));
    const std::string staged = std::string(1500, 'c') + std::string(548, ' ');
    EXPECT_EQ(viewer.text, staged.substr(0, 1048) + "\r\n" + LoadErrorNote(1048, 2048));
    EXPECT_TRUE(report.errorNote);
    EXPECT_FALSE(std::filesystem::exists(db.Db(kScratch)));
}

class IgnoringCatalogue final : public CatalogueSink
{
public:
    void AddTitle(CollectionId collection, std::string_view title) override
    {
        titles[static_cast<int>(collection) - 1].emplace_back(title);
    }
    void SetProgress(CollectionId, float) override {}
    void ReadFailed(CollectionId collection, std::string_view why) override
    {
        failures.emplace_back(static_cast<int>(collection), why);
    }
    std::vector<std::string> titles[2];
    std::vector<std::pair<int, std::string>> failures;
};

// An index line of 256 MB (a sparse file: a title, then a hole, then the line end) is read up
// to the longest title; the cut title is its title, and the line after it is read as usual.
TEST(MediaTest, GiantIndexLineIsCutAndMemoryStaysBounded)
{
    FixtureDatabase db;
    db.AddSolve(CollectionId::LtoZ, "Giant", "The giant's solve.\r\n");
    std::string index = db.Read("ibm_l-z.map");
    index.resize(index.size() - 2); // the line goes on past its title
    db.Write("ibm_l-z.map", index);
    const std::uintmax_t lineEnd = std::uintmax_t{256} << 20;
    std::filesystem::resize_file(db.Db("ibm_l-z.map"), lineEnd);
    db.Append("ibm_l-z.map", "\r\n");
    db.AddSolve(CollectionId::LtoZ, "After", "The next line's solve.\r\n");

    std::string cutTitle = "Giant";
    cutTitle.resize(index_columns::kMaxTitleLength, '\0');

    const long resident = testing::ResidentKiB();
    testing::ResetPeakMemory();
    IgnoringCatalogue catalogue;
    EXPECT_FALSE(LoadCollections(catalogue, db.Root()));
    RecordingViewer viewer;
    EXPECT_TRUE(LoadSolve(cutTitle, CollectionId::LtoZ, viewer, db.Root()));
    EXPECT_EQ(viewer.text, "The giant's solve.\r\n");
    EXPECT_TRUE(LoadSolve("After", CollectionId::LtoZ, viewer, db.Root()));
    EXPECT_EQ(viewer.text, "The next line's solve.\r\n");
    EXPECT_FALSE(LoadSolve(cutTitle + '\0', CollectionId::LtoZ, viewer, db.Root()));
    EXPECT_LT(testing::PeakResidentKiB() - resident, kMemoryBoundKiB);

    ASSERT_EQ(catalogue.titles[1].size(), 2u);
    EXPECT_TRUE(catalogue.titles[1][0] == cutTitle) << catalogue.titles[1][0].size();
    EXPECT_EQ(catalogue.titles[1][1], "After");
}

// A sparse index of 8 GB (a title, a hole, the line end and one more line, a few kilobytes on
// disk) is read without reading its hole: reading anywhere in the hole past the first line's limit
// would fail here. The cut title and the line after it are listed and found.
TEST(MediaTest, SparseIndexIsReadWithoutItsHole)
{
    FixtureDatabase db;
    db.AddSolve(CollectionId::AtoK, "Sparse", "The sparse solve.\r\n");
    std::string index = db.Read("ibm_a-k.map");
    index.resize(index.size() - 2); // the line goes on past its title
    db.Write("ibm_a-k.map", index);
    const std::uintmax_t lineEnd = std::uintmax_t{8} << 30;
    std::filesystem::resize_file(db.Db("ibm_a-k.map"), lineEnd);
    db.Append("ibm_a-k.map", "\r\n");
    db.AddSolve(CollectionId::AtoK, "After", "The next line's solve.\r\n");
    // Where the system cannot keep the hole, the file takes its whole size on disk.
    struct stat status {
    };
    ASSERT_EQ(::stat(db.Db("ibm_a-k.map").c_str(), &status), 0);
    if (status.st_blocks * 512 > (std::int64_t{1} << 20)) {
        GTEST_SKIP() << "the file system keeps no holes";
    }
    testing::ReadFailure hole(db.Db("ibm_a-k.map"), std::size_t{1} << 20, lineEnd - 4096);

    IgnoringCatalogue catalogue;
    EXPECT_FALSE(LoadCollections(catalogue, db.Root()));
    EXPECT_TRUE(catalogue.failures.empty());
    ASSERT_EQ(catalogue.titles[0].size(), 2u);
    EXPECT_EQ(catalogue.titles[0][1], "After");
    RecordingViewer viewer;
    EXPECT_TRUE(LoadSolve("After", CollectionId::AtoK, viewer, db.Root()));
    EXPECT_EQ(viewer.text, "The next line's solve.\r\n");
    std::string cutTitle = "Sparse";
    cutTitle.resize(index_columns::kMaxTitleLength, '\0');
    EXPECT_TRUE(LoadSolve(cutTitle, CollectionId::AtoK, viewer, db.Root()));
    EXPECT_EQ(viewer.text, "The sparse solve.\r\n");
}

// An index written a block at a time far apart: islands of 4 KiB of index lines, one every
// `period` bytes, with holes between them, which read as NUL bytes. The last line of each island
// runs on into the hole after it, or ends in the island, so that the hole starts a line of its own.
std::string SparseIslandIndex(const std::filesystem::path& path, std::size_t period,
                              bool linesRunOn)
{
    constexpr std::size_t kIsland = 4096;
    constexpr std::size_t kIslands = 32;
    const int file = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    EXPECT_GE(file, 0);
    std::string bytes(period * kIslands, '\0');
    for (std::size_t island = 0; island < kIslands; ++island) {
        std::string lines;
        for (int line = 0; lines.size() < kIsland; ++line) {
            lines +=
                IndexLine("ibm_a-k.db", 0, 1,
                          "Island " + std::to_string(island) + " line " + std::to_string(line));
        }
        lines.resize(linesRunOn ? kIsland : lines.rfind("\r\n", kIsland - 2) + 2);
        bytes.replace(period * island, lines.size(), lines);
        EXPECT_EQ(::pwrite(file, lines.data(), lines.size(), static_cast<off_t>(period * island)),
                  static_cast<ssize_t>(lines.size()));
    }
    EXPECT_EQ(::ftruncate(file, static_cast<off_t>(bytes.size())), 0);
    ::close(file);
    return bytes;
}

// A sparse index of small islands of data is read without reading a byte of its holes, however
// small the islands and the holes between them: listing it or finding a title in it reads no more
// than the file holds on disk. The catalogue and the solve found are those of the same bytes
// written out in full.
TEST(MediaTest, SparseIndexOfSmallIslandsIsReadWithoutItsHoles)
{
    struct Case {
        const char* what;
        std::size_t period;
        bool linesRunOn;
    };
    const Case cases[] = {
        // Holes longer than a line's limit: the line in them is cut.
        {"holes of 256 KiB, lines running on into them", std::size_t{260} * 1024, true},
        {"holes of 256 KiB, each a line of its own", std::size_t{260} * 1024, false},
        // Holes shorter than a line's limit: their NULs join the next island's first line.
        {"holes of 8 KiB, lines running on into them", std::size_t{12} * 1024, true},
        {"holes of 8 KiB, each starting a line", std::size_t{12} * 1024, false},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureDatabase dense;
        const std::string bytes =
            SparseIslandIndex(dense.Db("ibm_a-k.map"), c.period, c.linesRunOn);
        dense.Write("ibm_a-k.map", bytes);
        IgnoringCatalogue expected;
        ASSERT_FALSE(LoadCollections(expected, dense.Root()));

        FixtureDatabase db;
        SparseIslandIndex(db.Db("ibm_a-k.map"), c.period, c.linesRunOn);
        db.Write("ibm_a-k.db", testing::ScrambledBlocks("An island's solve.\r\n"));
        struct stat status {
        };
        ASSERT_EQ(::stat(db.Db("ibm_a-k.map").c_str(), &status), 0);
        const auto onDisk = static_cast<std::uint64_t>(status.st_blocks) * 512;
        if (onDisk >= bytes.size()) {
            skipped += std::string(c.what) + ": the file system keeps no holes so small; ";
            continue;
        }
        {
            const testing::BytesRead read(db.Db("ibm_a-k.map"));
            IgnoringCatalogue catalogue;
            EXPECT_FALSE(LoadCollections(catalogue, db.Root()));
            EXPECT_TRUE(catalogue.titles[0] == expected.titles[0])
                << catalogue.titles[0].size() << " titles, expected " << expected.titles[0].size();
            EXPECT_GT(read.Count(), 0u);
            EXPECT_LE(read.Count(), onDisk) << "listing, of " << bytes.size() << " bytes";
        }
        const testing::BytesRead read(db.Db("ibm_a-k.map"));
        RecordingViewer viewer;
        EXPECT_TRUE(LoadSolve("Island 31 line 1", CollectionId::AtoK, viewer, db.Root()));
        EXPECT_EQ(viewer.text, "An island's solve.\r\n");
        EXPECT_GT(read.Count(), 0u);
        EXPECT_LE(read.Count(), onDisk) << "finding, of " << bytes.size() << " bytes";
    }
    if (!skipped.empty()) {
        GTEST_SKIP() << skipped;
    }
}

// The disk fails partway through an index: the load says which index it could not finish, rather
// than pass the titles read so far off as the catalogue.
TEST(MediaTest, IndexThatFailsMidFileIsReported)
{
    struct Case {
        const char* index;
        std::size_t failAt; // the byte of the index at which reading fails
        std::optional<CollectionId> failed;
        std::size_t titlesBefore; // the whole lines of that index before the failure
    };
    FixtureDatabase db;
    for (int i = 0; i < 2000; ++i) {
        db.Append("ibm_a-k.map", IndexLine("ibm_a-k.db", 0, 1, "Title " + std::to_string(i)));
    }
    db.Append("ibm_l-z.map", IndexLine("ibm_l-z.db", 0, 1, "Lima"));
    const std::string index = db.Read("ibm_a-k.map");
    auto linesBefore = [&index](std::size_t at) {
        return static_cast<std::size_t>(
            std::count(index.begin(), index.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    };
    const Case cases[] = {
        {"ibm_a-k.map", 50000, CollectionId::AtoK, linesBefore(50000)},
        {"ibm_a-k.map", 0, CollectionId::AtoK, 0},
        {"ibm_l-z.map", 0, CollectionId::LtoZ, 0},
        {"ibm_l-z.map", 1 << 20, std::nullopt, 1}, // past its end: never reached
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " at " + std::to_string(c.failAt));
        testing::ReadFailure failure(db.Db(c.index), c.failAt);
        IgnoringCatalogue catalogue;
        EXPECT_EQ(LoadCollections(catalogue, db.Root()), c.failed);
        const int slot = c.index == std::string("ibm_a-k.map") ? 0 : 1;
        if (c.failed) {
            EXPECT_EQ(catalogue.titles[slot].size(), c.titlesBefore);
            // The index and the system's reason, for a log.
            EXPECT_EQ(catalogue.failures,
                      (std::vector<std::pair<int, std::string>>{
                          {slot + 1, std::string(c.index) + ": Input/output error"}}));
        } else {
            EXPECT_EQ(catalogue.titles[0].size(), 2000u);
            EXPECT_EQ(catalogue.titles[1].size(), 1u);
            EXPECT_TRUE(catalogue.failures.empty());
        }
    }
}

} // namespace
} // namespace orvane::database

/*
 * Checks the sample database the build writes against its source folder and its generator. One
 * test loads every title through the catalogue loader, the solve loader and ShowSolve, and
 * compares each with the source folder read back by ReadSourceLayout. Another reads the index
 * files directly and checks the cases the sample is meant to hold: title ranges, titles shared by
 * both collections, shortest and longest solves, bytes above 127, unsorted order and CRLF line
 * ends. The last two regenerate the sample and check that it matches the disk, and check
 * SampleWalkthrough's lengths.
 */
#include "database/collection_loader.h"
#include "database/descrambler.h"
#include "database/index_reader.h"
#include "database/index_record.h"
#include "database/solve_loader.h"
#include "database_packer.h"
#include "fixture_database.h"
#include "sample_generator.h"
#include "solve_show.h"
#include "source_layout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace orvane::tools
{
namespace
{

using database::CollectionId;

// The sample database the build writes, with its source folder.
const std::filesystem::path kSampleRoot = ORVANE_SAMPLE_ROOT;

// Catalogue sink that only keeps the titles, in the order the loader hands them, one list per
// collection.
class TitleCollector final : public database::CatalogueSink
{
public:
    void AddTitle(CollectionId collection, std::string_view title) override
    {
        // Collection ids are counted from 1 (titles[0] is checked against the A to K count), so
        // ids 1 and 2 land in slots 0 and 1.
        titles[static_cast<std::size_t>(collection) - 1].emplace_back(title);
    }
    void SetProgress(CollectionId, float) override {}

    std::array<std::vector<std::string>, 2> titles;
};

// Reads every line of a collection's index file under the sample root into records, in file order;
// a file that fails to open fails the test but still returns an empty list.
std::vector<database::IndexRecord> IndexRecords(CollectionId id)
{
    std::vector<database::IndexRecord> records;
    database::IndexLineReader index;
    EXPECT_TRUE(index.Open(kSampleRoot / database::CollectionFor(id).indexPath));
    while (const auto line = index.NextLine()) {
        records.push_back(database::ReadIndexRecord(*line));
    }
    return records;
}

bool HasByteAbove127(std::string_view title)
{
    return std::any_of(title.begin(), title.end(),
                       [](char c) { return static_cast<unsigned char>(c) > 127; });
}

TEST(SampleDatabaseTest, EveryTitleLoadsWholeThroughTheLoader)
{
    ASSERT_TRUE(database::CheckDatabaseFiles(kSampleRoot));
    TitleCollector catalogue;
    database::LoadCollections(catalogue, kSampleRoot);
    ASSERT_EQ(catalogue.titles[0].size(), kSampleAtoKCount);
    ASSERT_EQ(catalogue.titles[1].size(), kSampleLtoZCount);

    SourceDatabase source;
    Diagnostics diagnostics;
    ASSERT_TRUE(ReadSourceLayout(kSampleRoot / "source", source, diagnostics));
    for (const auto id : {CollectionId::AtoK, CollectionId::LtoZ}) {
        const auto& titles = catalogue.titles[static_cast<std::size_t>(id) - 1];
        const auto& solves = source.Solves(id);
        // Loader and source must hold the same titles in the same order, so index i of one pairs
        // with index i of the other.
        ASSERT_EQ(solves.size(), titles.size());
        for (std::size_t i = 0; i < titles.size(); ++i) {
            SCOPED_TRACE(Quoted(titles[i]));
            ASSERT_EQ(solves[i].title, titles[i]);
            testing::RecordingViewer viewer;
            EXPECT_TRUE(database::LoadSolve(titles[i], id, viewer, kSampleRoot));
            // A whole load hands the viewer its text once; the error note needs a second time.
            EXPECT_EQ(viewer.replaceCalls, 1);
            EXPECT_EQ(viewer.text, solves[i].text);
            const auto shown = ShowSolve(titles[i], id, kSampleRoot);
            ASSERT_TRUE(shown.has_value());
            // ShowSolve must agree with LoadSolve that the solve is whole.
            EXPECT_FALSE(shown->errorNote);
        }
    }
}

TEST(SampleDatabaseTest, HoldsTheCasesTheProgramIsTriedWith)
{
    const auto atoK = IndexRecords(CollectionId::AtoK);
    const auto ltoZ = IndexRecords(CollectionId::LtoZ);
    const auto& shared = SampleSharedTitles();
    ASSERT_EQ(ltoZ.size(), kSampleLtoZCount);

    for (const auto& record : atoK) {
        EXPECT_TRUE(record.title.front() >= 'A' && record.title.front() <= 'K') << record.title;
    }
    // Shared titles sit at the end of the L to Z index (checked below), so only the entries before
    // them must start with L to Z.
    for (std::size_t i = 0; i < ltoZ.size() - shared.size(); ++i) {
        EXPECT_TRUE(ltoZ[i].title.front() >= 'L' && ltoZ[i].title.front() <= 'Z') << ltoZ[i].title;
    }

    // Titles both collections hold, with a different solve in each.
    SourceDatabase source;
    Diagnostics diagnostics;
    ASSERT_TRUE(ReadSourceLayout(kSampleRoot / "source", source, diagnostics));
    for (std::size_t i = 0; i < shared.size(); ++i) {
        // Shared titles must be the last entries of the L to Z index, in the order
        // SampleSharedTitles gives.
        EXPECT_EQ(ltoZ[ltoZ.size() - shared.size() + i].title, shared[i]);
        const auto inAtoK = std::find_if(
            source.Solves(CollectionId::AtoK).begin(), source.Solves(CollectionId::AtoK).end(),
            [&](const SourceSolve& solve) { return solve.title == shared[i]; });
        ASSERT_NE(inAtoK, source.Solves(CollectionId::AtoK).end()) << shared[i];
        EXPECT_NE(inAtoK->text, source.Solves(CollectionId::LtoZ)[ltoZ.size() - 3 + i].text);
    }

    // Both collections must have unique titles, a solve of kMaxSolveBlocks blocks and one of a
    // single block, and at least three titles with bytes above 127.
    for (const auto* records : {&atoK, &ltoZ}) {
        std::set<std::string> titles;
        std::int64_t longest = 0;
        std::int64_t shortest = 99;
        for (const auto& record : *records) {
            EXPECT_TRUE(titles.insert(record.title).second) << "repeated " << record.title;
            longest = std::max(longest, record.blockCount);
            shortest = std::min(shortest, record.blockCount);
        }
        EXPECT_EQ(longest, kMaxSolveBlocks);
        EXPECT_EQ(shortest, 1);
        EXPECT_GE(std::count_if(records->begin(), records->end(),
                                [](const auto& record) { return HasByteAbove127(record.title); }),
                  3);
    }
    // Collection 1 is left to the list to sort.
    EXPECT_FALSE(std::is_sorted(atoK.begin(), atoK.end(),
                                [](const auto& a, const auto& b) { return a.title < b.title; }));

    for (const auto id : {CollectionId::AtoK, CollectionId::LtoZ}) {
        for (const SourceSolve& solve : source.Solves(id)) {
            std::size_t loneLineFeeds = 0;
            // Counts each LF that has no CR just before it; an LF at offset 0 counts as lone. For
            // "a\r\nb\nc" the count is 1.
            for (std::size_t at = solve.text.find('\n'); at != std::string::npos;
                 at = solve.text.find('\n', at + 1)) {
                loneLineFeeds += at == 0 || solve.text[at - 1] != '\r';
            }
            EXPECT_EQ(loneLineFeeds, 0u) << solve.title;
            // Every text must also end with CRLF.
            EXPECT_EQ(solve.text.substr(solve.text.size() - 2), "\r\n") << solve.title;
        }
    }
}

TEST(SampleDatabaseTest, GeneratorGivesTheSameSampleEveryTime)
{
    // A fresh generation must equal the sample on disk title for title and text for text, pass
    // CheckSource and give no warnings.
    const SourceDatabase first = GenerateSample();
    SourceDatabase onDisk;
    Diagnostics diagnostics;
    ASSERT_TRUE(ReadSourceLayout(kSampleRoot / "source", onDisk, diagnostics));
    for (const auto id : {CollectionId::AtoK, CollectionId::LtoZ}) {
        ASSERT_EQ(first.Solves(id).size(), onDisk.Solves(id).size());
        for (std::size_t i = 0; i < first.Solves(id).size(); ++i) {
            EXPECT_EQ(first.Solves(id)[i].title, onDisk.Solves(id)[i].title);
            EXPECT_EQ(first.Solves(id)[i].text, onDisk.Solves(id)[i].text);
        }
    }
    EXPECT_TRUE(CheckSource(first, diagnostics));
    EXPECT_TRUE(diagnostics.warnings.empty());
}

TEST(SampleWalkthroughTest, StaysWithinLengthWithoutBlankOpeningLastBlock)
{
    // Fixed seed, so every run tries the same lengths, from 100 up to 99 blocks in random steps.
    SampleRandom random(7);
    for (std::size_t length = 100; length <= 99 * database::kBlockSize;
         length += random.Between(1, 997)) {
        const std::string text = SampleWalkthrough("Amber Lantern", length, random);
        SCOPED_TRACE(length);
        ASSERT_FALSE(text.empty());
        // Text may run past the asked length by at most 8 bytes, or reach 120 bytes when the
        // length is short.
        EXPECT_LE(text.size(), std::max<std::size_t>(length + 8, 120));
        // It may also fall short of the length by at most 80 bytes.
        EXPECT_GE(text.size() + 80, length);
        // Offset of the first byte of the block holding the last byte: for a size of
        // 2*kBlockSize+5 it is 2*kBlockSize.
        const std::size_t lastBlock =
            (text.size() - 1) / database::kBlockSize * database::kBlockSize;
        EXPECT_NE(text[lastBlock], ' ');
        EXPECT_NE(text.back(), ' ');
    }
}

} // namespace
} // namespace orvane::tools

#include "allocation_failure.h"
#include "database/solve_catalogue.h"
#include "database/solve_search.h"
#include "database/title_hash.h"
#include "fixture_database.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <unordered_map>

namespace orvane::database
{
namespace
{

using testing::FixtureDatabase;
using testing::IndexLine;
using testing::ScrambledBlocks;

constexpr auto kAtoK = CollectionId::AtoK;
constexpr auto kLtoZ = CollectionId::LtoZ;

// Records what the search reports, one row a title: "C|TITLE|N|LINE:TEXT;...", with "|part" for a
// solve not read whole.
class RecordingSink final : public SolveSearchSink
{
public:
    void Progress(std::size_t done, std::size_t total) override
    {
        lastDone = done;
        lastTotal = total;
    }
    void Found(const TitleMatches& matches) override
    {
        std::string row = std::to_string(static_cast<int>(matches.collection)) + "|" +
                          matches.title + "|" + std::to_string(matches.matchCount) + "|";
        for (const MatchedLine& line : matches.lines) {
            row += std::to_string(line.number) + ":" + line.text + ";";
        }
        if (!matches.readWhole) {
            row += "|part";
        }
        rows.push_back(row);
    }
    std::vector<std::string> rows;
    std::size_t lastDone = 0;
    std::size_t lastTotal = 0;
};

SolveSearchQuery Query(std::string_view text, bool matchCase)
{
    SolveSearchQuery query;
    query.text = text;
    query.matchCase = matchCase;
    return query;
}

std::vector<std::string> Search(const FixtureDatabase& db, std::string_view text, bool matchCase,
                                RecordingSink* into = nullptr)
{
    RecordingSink own;
    RecordingSink& sink = into != nullptr ? *into : own;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(SearchSolves(Query(text, matchCase), sink, stop, db.Root()),
              SolveSearchOutcome::Done);
    return sink.rows;
}

// The digits of 0, 1, 2, ... one after another: no stretch of them of some length recurs.
std::string Digits(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i) {
        text += std::to_string(i);
    }
    text.resize(length);
    return text;
}

const std::string kDots(1020, '.');
const std::string kDashes(1021, '-');
const std::string kDigits = Digits(2000);

// One solve per case of the table below, in both collections.
class SolveSearchTest : public ::testing::Test
{
protected:
    SolveSearchTest()
    {
        db.AddSolve(kAtoK, "Boundary", "Start\r\n" + kDots.substr(7) + "brass key\r\nend.");
        db.AddSolve(kAtoK, "Trimmed", kDashes + "foo" + "  bar  ");
        db.AddSolve(kAtoK, "Short", "Go north");
        db.AddSolve(kAtoK, "Long", "Long\r\n" + kDigits + "\r\n.");
        db.AddSolve(kAtoK, "Echo", "aaaa\r\n");
        db.AddSolve(kAtoK, "Dup", "first copy");
        const std::string twin = db.AddSolve(kAtoK, "Twin", "lighthouse west");
        db.AddSolve(kAtoK, "Dup", "hidden zebra");
        db.Append("ibm_a-k.map", twin.substr(0, 34) + "Beacon\r\n"); // shares Twin's solve
        db.AddSolve(kAtoK, "\xc9mile",
                    "\xc9"
                    "COLE \x8a"
                    "arka \x9fves \xb5m Stra\xdf"
                    "e");
        db.AddSolve(kAtoK, "Empty", "");
        db.AddSolve(kLtoZ, "Lines", "qx one\r\nqx two\nqx three\r\r\nqx four");
        db.AddSolve(kLtoZ, "Nul", std::string("nul\0byte", 8));
        db.AddSolve(kLtoZ, "Twin", "lighthouse east");
    }
    FixtureDatabase db;
};

struct SearchCase {
    const char* what;
    std::string text;
    bool matchCase;
    std::vector<std::string> rows;
};

TEST_F(SolveSearchTest, FindsWhatTheViewerWouldShow)
{
    const std::vector<SearchCase> cases{
        {"a match across a block boundary",
         "brass key",
         false,
         {"1|Boundary|1|2:" + kDots.substr(7) + "brass key;"}},
        {"the trimmed last block joins the block before",
         "foobar",
         false,
         {"1|Trimmed|1|1:" + kDashes + "foobar;"}},
        {"the blanks trimmed are not searched", "foo  bar", false, {}},
        {"the fill never matches", "north ", false, {}},
        {"a pattern longer than a block",
         kDigits.substr(3, 1100),
         false,
         {"1|Long|1|2:" + kDigits + ";"}},
        {"overlapping matches count, the line once", "aa", false, {"1|Echo|3|1:aaaa;"}},
        {"a later line of a title is never reported", "zebra", false, {}},
        {"the first line of a title is", "COPY", false, {"1|Dup|1|1:first copy;"}},
        {"a title whose two lines both match, once",
         "i",
         false,
         {"1|Dup|1|1:first copy;", "1|Twin|1|1:lighthouse west;", "1|Beacon|1|1:lighthouse west;",
          "2|Twin|1|1:lighthouse east;"}},
        {"a solve shared by titles, and a title in both collections",
         "lighthouse",
         false,
         {"1|Twin|1|1:lighthouse west;", "1|Beacon|1|1:lighthouse west;",
          "2|Twin|1|1:lighthouse east;"}},
        {"accented capitals fold",
         "\xe9"
         "cole \x9a"
         "ARKA \xff",
         false,
         {"1|\xc9mile|1|1:\xc9"
          "COLE \x8a"
          "arka \x9fves \xb5m Stra\xdf"
          "e;"}},
        {"the micro sign and sharp s match themselves",
         "\xb5M STRA\xdf",
         false,
         {"1|\xc9mile|1|1:\xc9"
          "COLE \x8a"
          "arka \x9fves \xb5m Stra\xdf"
          "e;"}},
        {"sharp s is not ss", "strasse", false, {}},
        {"matching case refuses the other case",
         "\xe9"
         "cole",
         true,
         {}},
        {"matching case finds the same case",
         "\x8a"
         "arka",
         true,
         {"1|\xc9mile|1|1:\xc9"
          "COLE \x8a"
          "arka \x9fves \xb5m Stra\xdf"
          "e;"}},
        {"lines end at LF, the CR before it is dropped",
         "QX",
         false,
         {"2|Lines|4|1:qx one;2:qx two;3:qx three\r;4:qx four;"}},
        {"a byte that descrambles to 0 is a blank", "nul byte", false, {"2|Nul|1|1:nul byte;"}},
        {"an empty text finds nothing", "", false, {}},
    };
    for (const SearchCase& c : cases) {
        EXPECT_EQ(Search(db, c.text, c.matchCase), c.rows) << c.what;
    }
}

TEST_F(SolveSearchTest, ReadsEachDistinctSolveOnceAndWritesNothing)
{
    RecordingSink sink;
    Search(db, "lighthouse", false, &sink);
    // 14 lines, Beacon sharing Twin's solve; the later line of Dup is read, never reported.
    EXPECT_EQ(sink.lastTotal, 13U);
    EXPECT_EQ(sink.lastDone, sink.lastTotal);
    EXPECT_FALSE(std::filesystem::exists(db.Db("velm.~m_")));
}

TEST_F(SolveSearchTest, StopEndsTheSearchWithoutReports)
{
    RecordingSink sink;
    const std::atomic<bool> stop{true};
    EXPECT_EQ(SearchSolves(Query("lighthouse", false), sink, stop, db.Root()),
              SolveSearchOutcome::Stopped);
    EXPECT_TRUE(sink.rows.empty());
}

// A stop set while the titles are reported ends the search there: nothing more is reported.
TEST_F(SolveSearchTest, StopWhileReportingReportsNothingMore)
{
    class StoppingSink final : public SolveSearchSink
    {
    public:
        void Progress(std::size_t /*done*/, std::size_t /*total*/) override {}
        void Found(const TitleMatches& /*matches*/) override
        {
            ++reports;
            stop = true;
        }
        std::atomic<bool> stop{false};
        int reports = 0;
    } sink;
    for (const auto lines : {SolveSearchQuery::Lines::None, SolveSearchQuery::Lines::First}) {
        sink.stop = false;
        sink.reports = 0;
        SolveSearchQuery query = Query("e", false); // in most solves of both collections
        query.lines = lines;
        EXPECT_EQ(SearchSolves(query, sink, sink.stop, db.Root()), SolveSearchOutcome::Stopped);
        EXPECT_EQ(sink.reports, 1);
    }
}

// A line cut to what a row shows starts at its first character that is not a blank.
TEST(SolveSearchLineCutTest, CutsEachLineAfterItsLeadingBlanks)
{
    FixtureDatabase db;
    db.AddSolve(kAtoK, "Long", " \t  the lantern " + std::string(100'000, 'x') + "\r\nlantern");
    struct Case {
        std::optional<std::size_t> cut;
        std::string rows;
    };
    const std::vector<Case> cases{
        {std::nullopt, "1|Long|2|1: \t  the lantern " + std::string(100'000, 'x') + ";2:lantern;"},
        {12, "1|Long|2|1:the lantern ;2:lantern;"},
        {0, "1|Long|2|1:;2:;"},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        SolveSearchQuery query = Query("lantern", false);
        query.lineCut = c.cut;
        const std::atomic<bool> stop{false};
        EXPECT_EQ(SearchSolves(query, sink, stop, db.Root()), SolveSearchOutcome::Done);
        EXPECT_EQ(sink.rows, std::vector<std::string>{c.rows}) << c.cut.value_or(999);
    }
}

// When the system gives less memory than the search or its sink needs, the search says so and
// lets go of what it held, whatever the phase.
TEST_F(SolveSearchTest, RunningOutOfMemoryIsAnOutcome)
{
    class FailingSink final : public SolveSearchSink
    {
    public:
        void Progress(std::size_t /*done*/, std::size_t /*total*/) override {}
        void Found(const TitleMatches& /*matches*/) override { throw std::bad_alloc(); }
    } failing;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(SearchSolves(Query("lighthouse", false), failing, stop, db.Root()),
              SolveSearchOutcome::OutOfMemory);

    if (!testing::AllocationFailure::Possible()) {
        GTEST_SKIP() << "allocations cannot fail under a memory checker's operator new";
    }
    RecordingSink sink;
    {
        const testing::AllocationFailure noMemory(std::size_t{64} * 1024);
        EXPECT_EQ(SearchSolves(Query("lighthouse", false), sink, stop, db.Root()),
                  SolveSearchOutcome::OutOfMemory);
    }
    EXPECT_TRUE(sink.rows.empty());
}

// The inverse of an odd number modulo 2^64 (Newton's iteration).
std::uint64_t InverseOf(std::uint64_t odd)
{
    std::uint64_t inverse = odd;
    for (int i = 0; i < 5; ++i) {
        inverse *= 2 - odd * inverse;
    }
    return inverse;
}

// `count` titles of 8 bytes that share one hash under the title hash as it was before a key went
// into it (a multiply-xorshift hash with fixed constants): each is that hash's steps undone from a
// chosen result back to the title, as an index made to slow every search down would hold them.
std::vector<std::string> TitlesCraftedAgainstTheUnkeyedHash(std::size_t count)
{
    constexpr std::uint64_t kFirst = 0x9E3779B97F4A7C15ULL;
    constexpr std::uint64_t kSecond = 0xC2B2AE3D27D4EB4FULL;
    std::vector<std::string> titles;
    for (std::uint64_t low = 0; titles.size() < count; ++low) {
        // The hash keeps the high half of the last product: the low half is free.
        std::uint64_t value = ((std::uint64_t{0x5EED} << 32) | low) * InverseOf(kSecond);
        value ^= kSecond * kFirst;
        value ^= (value >> 29) ^ (value >> 58); // the inverse of x ^= x >> 29
        value = (value * InverseOf(kFirst)) ^ (8 * kFirst);
        std::string title(8, ' ');
        std::memcpy(title.data(), &value, 8);
        if (std::all_of(title.begin(), title.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x20; })) {
            titles.push_back(title);
        }
    }
    return titles;
}

// Titles crafted to share a hash, had the hash no key, spread under any key as any titles do: the
// titles a search compares whole, those of lines that share a hash, stay few whatever an index
// holds.
TEST(SolveSearchHashTest, TitlesCraftedToShareAHashSpreadUnderAKey)
{
    const std::vector<std::string> crafted = TitlesCraftedAgainstTheUnkeyedHash(2000);
    for (const TitleHashKey& key :
         {TitleHashKey{}, TitleHashKey{1, 2}, TitleHashKey::Random(), TitleHashKey::Random()}) {
        std::set<std::uint32_t> hashes;
        for (const std::string& title : crafted) {
            hashes.insert(HashTitle(title, key));
        }
        EXPECT_GE(hashes.size(), crafted.size() - 5);
    }
    // Each search draws a key of its own.
    const TitleHashKey one = TitleHashKey::Random();
    const TitleHashKey other = TitleHashKey::Random();
    EXPECT_TRUE(one.first != other.first || one.second != other.second);
}

// Two titles "Quest N" that share a hash under `key`, found as any two titles sharing a 32-bit
// hash are: among some 80,000 of them.
std::pair<std::string, std::string> TitlesSharingAHash(const TitleHashKey& key)
{
    std::unordered_map<std::uint32_t, std::string> seen;
    for (int n = 0;; ++n) {
        std::string title = "Quest " + std::to_string(n);
        const auto [earlier, added] = seen.emplace(HashTitle(title, key), title);
        if (!added) {
            return {earlier->second, title};
        }
    }
}

// A title is known to have an earlier line by its hash; two different titles with the same hash
// are still two titles, and a title listed twice is still listed at its first line alone.
TEST(SolveSearchHashTest, TitlesSharingAHashAreToldApart)
{
    const TitleHashKey key{0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL};
    const auto [first, second] = TitlesSharingAHash(key);
    ASSERT_EQ(HashTitle(first, key), HashTitle(second, key));
    // Under another key the two part: the key goes into the hash.
    EXPECT_NE(HashTitle(first, TitleHashKey{}), HashTitle(second, TitleHashKey{}));

    FixtureDatabase db;
    const std::string firstLine = db.AddSolve(kAtoK, first, "no word");
    db.AddSolve(kAtoK, second, "a lantern");
    db.Append("ibm_a-k.map", firstLine);
    const DatabaseFolder folder(db.Root());
    SolveCatalogue catalogue(folder, key);
    const std::atomic<bool> stop{false};
    ASSERT_EQ(catalogue.Read(std::nullopt, stop), SolveCatalogue::Outcome::Read);
    const std::vector<std::uint8_t> wanted(catalogue.Solves().size(), 1);
    std::vector<ListedTitle> listed;
    ASSERT_EQ(catalogue.ListTitles(
                  wanted, [&](ListedTitle& title) { listed.push_back(title); }, stop),
              SolveCatalogue::Outcome::Read);
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].title, first);
    EXPECT_EQ(listed[1].title, second);
}

// Thousands of titles sharing one solve, each reported, and a later line of one of them never
// searched, however many titles the collection holds.
TEST(SolveSearchManyTitlesTest, ReportsEveryTitleOnceAtItsFirstLine)
{
    FixtureDatabase db;
    const std::string first = db.AddSolve(kAtoK, "Title 0", "a lantern");
    db.AddSolveIn("other.db", kLtoZ, "Other", "no light");
    std::string lines;
    for (int i = 1; i < 3000; ++i) {
        lines += first.substr(0, 34) + "Title " + std::to_string(i) + "\r\n";
    }
    lines += IndexLine("other.db", 0, 1, "Title 7"); // points at a solve without the word
    db.Append("ibm_a-k.map", lines);

    RecordingSink sink;
    const std::vector<std::string> rows = Search(db, "LANTERN", false, &sink);
    ASSERT_EQ(rows.size(), 3000U);
    EXPECT_EQ(rows[7], "1|Title 7|1|1:a lantern;");
    EXPECT_EQ(rows.back(), "1|Title 2999|1|1:a lantern;");
    EXPECT_EQ(sink.lastTotal, 2U);
    EXPECT_EQ(Search(db, "no light", false), std::vector<std::string>{"2|Other|1|1:no light;"});
}

// A solve that cannot be read whole is searched in what was read and reported as such, and the
// search goes on.
TEST(SolveSearchFailureTest, SearchesWhatWasReadOfASolveNotReadWhole)
{
    FixtureDatabase db;
    db.AddSolveIn("gone.db", kAtoK, "Gone", "brass key lost");
    db.Remove("gone.db");
    db.Append("cut.db", ScrambledBlocks("brass key cut\r\nmore"));
    db.Append("ibm_l-z.map", IndexLine("cut.db", 0, 2, "Cut"));
    db.AddSolve(kLtoZ, "Whole", "the brass key");

    EXPECT_EQ(Search(db, "brass KEY", false),
              (std::vector<std::string>{"1|Gone|0||part", "2|Cut|1|1:brass key cut;|part",
                                        "2|Whole|1|1:the brass key;"}));
}

} // namespace
} // namespace orvane::database

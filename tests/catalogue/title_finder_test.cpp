#include "catalogue/list_order.h"
#include "catalogue/title_finder.h"
#include "reference_order.h"

#include <QTest>
#include <array>
#include <string>
#include <vector>

using namespace orvane::catalogue;
using orvane::testing::LaidOutTexts;
using orvane::testing::LayOut;
using orvane::testing::RowsHolding;
using orvane::testing::TextsOf;
using namespace Qt::StringLiterals;

namespace
{

// The texts of `titles` taken in turn up to `count` entries, into `texts`, laid out as a title
// store lays out a catalogue (LayOut); their entries then sorted.
LaidOutTexts EntriesInOneRun(const QStringList& titles, int count, QStringList& texts)
{
    for (int i = 0; i < count; ++i) {
        texts.append(titles[i % titles.size()]);
    }
    LaidOutTexts laid = LayOut(texts);
    SortByFoldedText(laid.entries, laid.Texts());
    return laid;
}

} // namespace

class TitleFinderTest final : public QObject
{
    Q_OBJECT

private slots:
    void searchThroughTheTextsInMemoryOrder_data();
    void searchThroughTheTextsInMemoryOrder();
};

// The search of a long list reads the texts where they lie, one after another, and only then
// finds the entries they belong to: a piece that only the end of one title and the start of the
// next make up is no match, a real match just after one is still found, and every entry holding
// the text comes once, in its row's order. Each case in lists of three entries and of 4,096,
// searched on one thread, and in one long enough to be searched on two.
void TitleFinderTest::searchThroughTheTextsInMemoryOrder_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    struct Case {
        const char* name;
        QStringList titles;
        QString text;
    };
    const std::vector<Case> cases{
        {"a piece across two titles",
         {u"Night of the dre"_s, u"am racer"_s, u"A Dream Racer"_s},
         u"dream racer"_s},
        {"only across titles", {u"tow"_s, u"er"_s}, u"tower"_s},
        {"a real match inside a piece across two titles",
         {u"xab"_s, u"ababy"_s, u"zz"_s},
         u"ABAB"_s},
        {"at the very start and end of titles",
         {u"Tower at the start"_s, u"at the end a tower"_s, u"no match here"_s},
         u"TOWER"_s},
        {"twice in one title", {u"tower and tower again"_s, u"none"_s}, u"tower"_s},
        {"titles in UTF-16 among titles in bytes",
         {u"\u03A9 Tower"_s, u"tower \u03C9"_s, u"tower"_s, u"To\u0161wer"_s, u"a towe"_s},
         u"tower"_s},
        {"only titles in UTF-16 hold it",
         {u"\u03A9 tower"_s, u"none"_s, u"wer"_s, u"to"_s},
         u"tower"_s},
        {"a title that ends the memory", {u"other"_s, u"ends in a tower"_s}, u"tower"_s},
        {"bytes one bit from the letters", {u"`bc @bc"_s, u"@B"_s, u"C and @BC"_s}, u"@bc"_s},
        {"one character", {u"Tower"_s, u"xyz"_s}, u"t"_s},
        {"no text", {u"a"_s, u"b"_s}, QString()},
        {"letters beyond a byte folded",
         {u"\u0160kola"_s, u"\u0161KOLA"_s, u"skola"_s},
         u"\u0161kola"_s},
    };
    const std::array<int, 3> counts{3, 4096, static_cast<int>(kSearchOnTwoThreads) + 1};
    for (const Case& c : cases) {
        for (const int count : counts) {
            QTest::addRow("%s, %d entries", c.name, count) << c.titles << count << c.text;
        }
    }
    // Lists either side of the sizes that choose how the search is done: a title with the text,
    // seven bytes, taking turns with one without it, long enough that no other match stands
    // near. In 65,537 of them the middle of the memory, where the two threads' parts meet, falls
    // inside the match of the middle title.
    const QStringList alternating{
        u"x tower"_s, u"a long title without the word, to keep the titles that hold it apart"_s};
    for (const std::size_t count : {kSearchOnTwoThreads - 1, kSearchOnTwoThreads + 1}) {
        QTest::addRow("%zu titles taking turns", count)
            << alternating << static_cast<int>(count) << u"tower"_s;
    }
}

void TitleFinderTest::searchThroughTheTextsInMemoryOrder()
{
    QFETCH(QStringList, titles);
    QFETCH(int, count);
    QFETCH(QString, text);
    QStringList texts;
    const LaidOutTexts laid = EntriesInOneRun(titles, count, texts);
    const QString folded = FoldCase(text);
    std::vector<int> rows{-1}; // rows are appended to what is there
    const std::array<TextRun, 1> runs{laid.Run()};
    FoldedFinder({reinterpret_cast<const char16_t*>(folded.utf16()),
                  static_cast<std::size_t>(folded.size())},
                 laid.Texts())
        .FindIn(laid.entries, runs, laid.wide, rows);
    QList<int> expected{-1};
    expected.append(RowsHolding(TextsOf(laid.entries, laid, texts), text));
    QCOMPARE(QList<int>(rows.begin(), rows.end()), expected);
}

QTEST_GUILESS_MAIN(TitleFinderTest)
#include "title_finder_test.moc"

#include "catalogue/list_order.h"
#include "reference_order.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

using namespace orvane::catalogue;
using orvane::testing::FoldedByteOrder;
using orvane::testing::FoldedByteOrderRows;
using orvane::testing::LaidOutTexts;
using orvane::testing::LayOut;
using orvane::testing::ReferenceSorted;
using orvane::testing::TextsOf;
using namespace Qt::StringLiterals;

namespace
{

// The entries of `texts` sorted by SortByFoldedText, and by a plain stable sort with FoldedLess.
std::pair<std::vector<ListEntry>, std::vector<ListEntry>> SortedBothWays(const LaidOutTexts& laid)
{
    std::vector<ListEntry> entries = laid.entries;
    std::vector<ListEntry> compared = entries;
    SortByFoldedText(entries, laid.Texts());
    std::stable_sort(compared.begin(), compared.end(), FoldedLess(laid.Texts()));
    return {std::move(entries), std::move(compared)};
}

// The entries' numbers of arrival, in their order: tells equal texts apart.
QStringList ArrivalsOf(const std::vector<ListEntry>& entries, const LaidOutTexts& laid)
{
    QStringList arrivals;
    for (const ListEntry& entry : entries) {
        arrivals.append(QString::number(laid.arrivals.at(entry.offset)));
    }
    return arrivals;
}

// `count` texts that begin with `beginning`, then up to a dozen characters of `letters`.
QStringList RandomTexts(QRandomGenerator& random, int count, const QString& beginning,
                        const QString& letters)
{
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text = beginning;
        const int length = static_cast<int>(random.bounded(13));
        for (int c = 0; c < length; ++c) {
            text += letters[random.bounded(letters.size())];
        }
        texts.append(text);
    }
    return texts;
}

} // namespace

// The sorted order over entries as the title store keeps them: by SortByFoldedText, and by a
// plain stable sort with FoldedLess, each held against the order written plainly.
class ListOrderTest final : public QObject
{
    Q_OBJECT

private slots:
    void sortedOrderComparesFoldedCodePageBytes_data();
    void sortedOrderComparesFoldedCodePageBytes();
    void sortMovesEntriesAsAPlainStableSortDoes_data();
    void sortMovesEntriesAsAPlainStableSortDoes();
};

// The characters whose place the rule settles: the signs of bytes 0x80 to 0x9F (among them the
// capitals that fold into that range), the accented letters, the micro sign (which folds outside
// the code page) and characters outside the code page. Expected in byte order, folded.
void ListOrderTest::sortedOrderComparesFoldedCodePageBytes_data()
{
    FoldedByteOrderRows();
}

void ListOrderTest::sortedOrderComparesFoldedCodePageBytes()
{
    // In folded byte order (FoldedByteOrder).
    const QStringList sorted = FoldedByteOrder();
    QFETCH(QString, beginning);
    QStringList expected;
    for (const QString& text : sorted) {
        expected.append(beginning + text);
    }
    QStringList added(expected.rbegin(), expected.rend());
    QCOMPARE(ReferenceSorted(added), expected);

    // A dozen entries are sorted by comparing their texts; more by the packed characters first.
    // Both give the plain order, and so does FoldedLess, the comparison the list merges with.
    QStringList many;
    for (int copy = 0; copy < 4; ++copy) {
        many += added;
    }
    for (const QStringList& texts : {added.mid(0, 12), added, many}) {
        const LaidOutTexts laid = LayOut(texts);
        const auto [entries, compared] = SortedBothWays(laid);
        QCOMPARE(TextsOf(entries, laid, texts), ReferenceSorted(texts));
        QCOMPARE(TextsOf(compared, laid, texts), ReferenceSorted(texts));
    }
}

// The sort parts the entries by their first two characters, sorts each part a byte at a time
// (in room for the largest part, up to a bound) or by comparison, and then moves the entries into
// order in place. Each case is held against a plain stable sort with FoldedLess, entry by entry.
void ListOrderTest::sortMovesEntriesAsAPlainStableSortDoes_data()
{
    QTest::addColumn<QStringList>("texts");
    QRandomGenerator random(1997);
    QStringList inOrder;
    for (int i = 0; i < 300; ++i) {
        inOrder.append(u"Title %1"_s.arg(i, 4, 10, QChar(u'0')));
    }
    QStringList rotated = inOrder;
    rotated.move(rotated.size() - 1, 0);
    QStringList reversed(inOrder.rbegin(), inOrder.rend());
    reversed.append(u"Title"_s);
    QStringList equal;
    for (int i = 0; i < 600; ++i) {
        equal.append(i % 3 == 0 ? u"Quest"_s : i % 3 == 1 ? u"QUEST"_s : u"quest"_s);
    }
    QStringList atThreshold;
    const QStringList leads{u"aa"_s, u"Ab"_s, u"ac"_s, u"AD"_s, u"ae"_s, u"af"_s, u"AG"_s};
    const int sizes[] = {16, 17, 255, 256, 257, 1, 2};
    for (int part = 0; part < leads.size(); ++part) {
        atThreshold += RandomTexts(random, sizes[part], leads[part], u"aAbB"_s);
    }
    std::shuffle(atThreshold.begin(), atThreshold.end(), random);
    QStringList beyondByte = RandomTexts(random, 400, u"\u03A9"_s, u"a\u0100\u03A9"_s);
    beyondByte += RandomTexts(random, 400, u"\u0100"_s, u"a\u03C9"_s);
    std::shuffle(beyondByte.begin(), beyondByte.end(), random);
    QStringList manyParts;
    for (char16_t lead = u'a'; lead <= u'z'; ++lead) {
        manyParts += RandomTexts(random, 3'000, QChar(lead) + u"mber Adventure"_s, u"aAbB "_s);
    }
    std::shuffle(manyParts.begin(), manyParts.end(), random);

    QTest::newRow("one entry") << QStringList{u"b"_s};
    QTest::newRow("two entries out of order") << QStringList{u"b"_s, u"A"_s};
    QTest::newRow("in order already: every entry stays") << inOrder;
    QTest::newRow("rotated by one: every entry moves along one cycle") << rotated;
    QTest::newRow("reversed, an odd count: entries swap in pairs") << reversed;
    QTest::newRow("equal but for letter case, one part") << equal;
    QTest::newRow("parts of 16, 17, 255, 256 and 257 entries") << atThreshold;
    QTest::newRow("first characters beyond a byte") << beyondByte;
    // More entries share their first two characters than the byte passes take room for (65,536):
    // that part is sorted by comparison, its groups a byte at a time.
    QTest::newRow("one part larger than the room for the byte passes")
        << RandomTexts(random, 70'000, u"ZZ"_s, u"aAbBc"_s);
    // Enough entries for the parts to be shared between two threads, in parts of equal size that
    // agree on their first fifteen characters.
    QTest::newRow("many parts sorted on two threads") << manyParts;
}

void ListOrderTest::sortMovesEntriesAsAPlainStableSortDoes()
{
    QFETCH(QStringList, texts);
    const LaidOutTexts laid = LayOut(texts);
    const auto [entries, compared] = SortedBothWays(laid);
    QCOMPARE(ArrivalsOf(entries, laid), ArrivalsOf(compared, laid));
}

QTEST_GUILESS_MAIN(ListOrderTest)
#include "list_order_test.moc"

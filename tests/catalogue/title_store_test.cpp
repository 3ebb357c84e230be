#include "catalogue/ansi_text.h"
#include "catalogue/list_order.h"
#include "catalogue/title_finder.h"
#include "catalogue/title_store.h"
#include "reference_order.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

using namespace orvane::catalogue;
using orvane::testing::RowsHolding;
using namespace Qt::StringLiterals;

namespace
{

// Every text of the store, row by row.
QStringList TextsOf(const TitleStore& store)
{
    QStringList texts;
    for (std::size_t row = 0; row < store.Count(); ++row) {
        texts.append(store.Text(row));
    }
    return texts;
}

std::vector<int> Find(const TitleStore& store, const QString& text)
{
    const QString folded = FoldCase(text);
    return store.FindFolded({reinterpret_cast<const char16_t*>(folded.utf16()),
                             static_cast<std::size_t>(folded.size())});
}

} // namespace

// The title store as the lists use it: titles as bytes, in UTF-16 (at an even offset, after a
// byte skipped when need be) and empty (a byte of their own), in room taken up front and beyond
// it, sorted, copied, and searched through its memory from end to end. Under memcheck the search
// also shows that every byte it reads was written.
class TitleStoreTest final : public QObject
{
    Q_OBJECT

private slots:
    void sortedTitlesAreFoundThroughTheMemory();
    void rowsCopiedFromAStoreKeepTheirTexts();
};

void TitleStoreTest::sortedTitlesAreFoundThroughTheMemory()
{
    QRandomGenerator random(31);
    const QStringList words{u"tower"_s, u"Dream"_s, u"racer"_s,    u"of"_s,        u"TIME"_s,
                            u"x"_s,     u"wer"_s,   u"T\u00D3W"_s, u"\u03C9mega"_s};
    TitleStore store;
    store.ReserveRoom(1000, 4000); // outgrown many times over
    QStringList added;
    for (std::size_t i = 0; i < kScanInMemoryOrder + 100; ++i) {
        QString text;
        const int count = static_cast<int>(random.bounded(4));
        for (int w = 0; w < count; ++w) {
            text += words[random.bounded(words.size())] + u' ';
        }
        if (i % 5 == 0) {
            store.AppendAnsi(ToAnsi(text));
            text = FromAnsi(ToAnsi(text));
        } else {
            store.Append(text);
        }
        added.append(text);
    }
    store.ReleaseUnusedRoom();
    store.SortNewEntries();
    QCOMPARE(store.SortedCount(), store.Count());
    const FoldedLess less(store.Texts());
    for (std::size_t row = 1; row < store.Count(); ++row) {
        QVERIFY(!less(store.At(row), store.At(row - 1)));
    }
    const QStringList rows = TextsOf(store);
    // Every title kept, each once.
    QStringList kept = rows;
    kept.sort();
    added.sort();
    QCOMPARE(kept, added);
    for (const QString& text :
         {u"tower"_s, u"ER O"_s, u"\u03A9MEGA x"_s, u"t\u00F3w"_s, u"x"_s, u"absent"_s}) {
        const std::vector<int> found = Find(store, text);
        QCOMPARE(QList<int>(found.begin(), found.end()), RowsHolding(rows, text));
    }
}

void TitleStoreTest::rowsCopiedFromAStoreKeepTheirTexts()
{
    TitleStore from;
    const QStringList texts{u"Zork"_s, QString(), u"\u03A9mega"_s, u"arcade \u20AC"_s, u"x"_s};
    for (const QString& text : texts) {
        from.Append(text);
    }
    const std::vector<int> rows{2, 0, 1, 2, 4, 3};
    TitleStore to;
    to.AppendAnsi("already there");
    to.AppendRowsOf(from, rows);
    // Copied from itself too: its memory may move as it grows.
    to.AppendRowsOf(to, std::vector<int>{3, 0});
    from.Clear();
    QStringList expected{u"already there"_s};
    for (const int row : rows) {
        expected.append(texts[row]);
    }
    expected.append(texts[1]);
    expected.append(u"already there"_s);
    QCOMPARE(TextsOf(to), expected);
}

QTEST_GUILESS_MAIN(TitleStoreTest)
#include "title_store_test.moc"

#include "catalogue/ansi_text.h"
#include "platform/list_box_model.h"
#include "reference_order.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QTest>
#include <string>

using namespace orvane::platform;
using orvane::testing::ReferenceSorted;
using namespace Qt::StringLiterals;

namespace
{

// What the model shows, row by row.
QStringList Rows(const ListBoxModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        rows.append(model.index(row, 0).data().toString());
    }
    return rows;
}

} // namespace

// Qt's model tester watches the list box's model through everything a list does to it: entries
// arriving one by one and in bulk, the sort that moves rows the view points at, and a clear.
class ListBoxModelTest final : public QObject
{
    Q_OBJECT

private slots:
    void fillSortAndClearKeepTheModelConsistent_data();
    void fillSortAndClearKeepTheModelConsistent();
    void aMillionRowsArriveAndSortAtOnce();
};

void ListBoxModelTest::fillSortAndClearKeepTheModelConsistent_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::newRow("unsorted") << false;
    QTest::newRow("sorted") << true;
}

void ListBoxModelTest::fillSortAndClearKeepTheModelConsistent()
{
    QFETCH(bool, sorted);
    ListBoxModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetSorted(sorted);

    const QStringList first{u"Zork"_s, u"loom"_s, u"\u03A9mega"_s, u"Myst"_s};
    for (const QString& text : first) {
        model.Append(text);
    }
    orvane::catalogue::TitleStore store;
    store.AppendAnsi("\xC9"
                     "cole");
    model.TakeTitles(std::move(store));
    QStringList added = first;
    added.append(u"\u00C9cole"_s);
    QCOMPARE(model.rowCount(), 0); // shown once published
    model.Publish();
    QCOMPARE(Rows(model), sorted ? ReferenceSorted(added) : added);

    // A row the view points at follows its entry when entries that sort before it arrive.
    const QPersistentModelIndex zork =
        model.index(static_cast<int>(Rows(model).indexOf(u"Zork"_s)));
    for (const QString& text : {u"apple"_s, u"ZORK"_s, u"Lighthouse"_s}) {
        model.Append(text);
        added.append(text);
    }
    model.Publish();
    QCOMPARE(Rows(model), sorted ? ReferenceSorted(added) : added);
    QCOMPARE(zork.data().toString(), u"Zork"_s);

    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!zork.isValid());
    model.Append(u"Again"_s);
    model.Publish();
    QCOMPARE(Rows(model), QStringList{u"Again"_s});
}

// A catalogue's worth of rows, taken room for up front and arriving in reverse order, as one
// insertion and one sort.
void ListBoxModelTest::aMillionRowsArriveAndSortAtOnce()
{
    constexpr int kRows = 1'000'000;
    ListBoxModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetSorted(true);
    orvane::catalogue::TitleStore store;
    store.ReserveRoom(kRows, std::size_t{kRows} * 12);
    for (int i = kRows - 1; i >= 0; --i) {
        store.AppendAnsi(
            QStringLiteral("Title %1").arg(i, 7, 10, QChar(u'0')).toLatin1().toStdString());
    }
    model.TakeTitles(std::move(store));
    model.Publish();
    QCOMPARE(model.rowCount(), kRows);
    QCOMPARE(model.index(0).data().toString(), u"Title 0000000"_s);
    QCOMPARE(model.index(kRows - 1).data().toString(), u"Title 0999999"_s);
    QCOMPARE(model.FindFolded(u"title 0123456"), std::vector<int>{123456});
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
}

QTEST_GUILESS_MAIN(ListBoxModelTest)
#include "list_box_model_test.moc"

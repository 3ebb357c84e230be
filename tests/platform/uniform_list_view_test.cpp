#include "platform/uniform_list_view.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

using orvane::platform::UniformListView;
using namespace Qt::StringLiterals;

namespace
{

// The same rows in the view that lays them out by arithmetic and in the toolkit's own list view,
// which keeps each row's place: side by side in one window, at one size, so that every place,
// scroll bar and pixel of the first can be held against the second.
class SideBySide final
{
public:
    SideBySide(int rows, bool wideLastRow, QAbstractItemView::ScrollMode mode)
    {
        QStringList texts;
        texts.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            texts.append(u"Row %1"_s.arg(row, 7, 10, QLatin1Char('0')));
        }
        if (wideLastRow && rows > 0) {
            texts.last() = u"The last row, wider than the list that shows it, by far"_s;
        }
        model_.setStringList(texts);
        int left = 0;
        for (QListView* view : {static_cast<QListView*>(uniform_), stock_}) {
            view->setUniformItemSizes(true);
            view->setVerticalScrollMode(mode);
            view->setModel(&model_);
            view->setGeometry(left, 0, 180, 150);
            left += 200;
        }
        window_.show();
    }

    UniformListView& Uniform() { return *uniform_; }
    QListView& Stock() { return *stock_; }
    QModelIndex Row(int row) const { return model_.index(row, 0); }

    bool Exposed() { return QTest::qWaitForWindowExposed(&window_); }

    template <class Action> void Both(Action action)
    {
        action(static_cast<QListView&>(*uniform_));
        action(*stock_);
    }

private:
    QStringListModel model_;
    QWidget window_;
    UniformListView* uniform_ = new UniformListView(&window_);
    QListView* stock_ = new QListView(&window_);
};

// Where a view stands: its scroll bars, its current row, and where that row is shown.
struct Standing {
    int verticalValue;
    int verticalMaximum;
    int verticalPage;
    int horizontalMaximum;
    int current;
    QRect currentRect;

    // The page step of a list that needs no scrolling moves nothing.
    bool operator==(const Standing& other) const
    {
        return verticalValue == other.verticalValue && verticalMaximum == other.verticalMaximum &&
               (verticalMaximum == 0 || verticalPage == other.verticalPage) &&
               horizontalMaximum == other.horizontalMaximum && current == other.current &&
               currentRect == other.currentRect;
    }
};

Standing StandingOf(const QListView& view)
{
    return {view.verticalScrollBar()->value(),
            view.verticalScrollBar()->maximum(),
            view.verticalScrollBar()->pageStep(),
            view.horizontalScrollBar()->maximum(),
            view.currentIndex().row(),
            view.visualRect(view.currentIndex())};
}

QString Describe(const Standing& standing)
{
    return u"scroll %1 of %2 (page %3), across %4, row %5 at %6,%7 %8x%9"_s
        .arg(standing.verticalValue)
        .arg(standing.verticalMaximum)
        .arg(standing.verticalPage)
        .arg(standing.horizontalMaximum)
        .arg(standing.current)
        .arg(standing.currentRect.x())
        .arg(standing.currentRect.y())
        .arg(standing.currentRect.width())
        .arg(standing.currentRect.height());
}

enum class Step { Key, ScrollTo, Click };

} // namespace

class UniformListViewTest final : public QObject
{
    Q_OBJECT
private slots:
    void agreesWithTheListViewThatKeepsEachRow_data();
    void agreesWithTheListViewThatKeepsEachRow();
    void pointsOutsideTheRowsHoldNoRow();
};

void UniformListViewTest::agreesWithTheListViewThatKeepsEachRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("perPixel");
    QTest::addColumn<int>("start");
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("value"); // a key, a scroll hint, or a row shown to click
    // A row in the middle of a long list, as each key moves from it.
    const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Down", Qt::Key_Down},          {"Up", Qt::Key_Up},
                {"Page Down", Qt::Key_PageDown}, {"Page Up", Qt::Key_PageUp},
                {"Home", Qt::Key_Home},          {"End", Qt::Key_End},
                {"Left", Qt::Key_Left},          {"Right", Qt::Key_Right}};
    for (const auto& [name, key] : keys) {
        QTest::addRow("%s from the middle", name) << 1000 << false << 500 << Step::Key << int(key);
    }
    // The ends, where a move has nowhere further to go.
    QTest::newRow("Up from the first row") << 1000 << false << 0 << Step::Key << int(Qt::Key_Up);
    QTest::newRow("Page Up near the top") << 1000 << false << 3 << Step::Key << int(Qt::Key_PageUp);
    QTest::newRow("Down from the last row")
        << 1000 << false << 999 << Step::Key << int(Qt::Key_Down);
    QTest::newRow("Page Down near the end")
        << 1000 << false << 996 << Step::Key << int(Qt::Key_PageDown);
    QTest::newRow("Page Down in a list shorter than the view")
        << 4 << false << 0 << Step::Key << int(Qt::Key_PageDown);
    // Each way of scrolling a row into view.
    const struct {
        const char* name;
        QAbstractItemView::ScrollHint hint;
    } hints[] = {{"ensure visible", QAbstractItemView::EnsureVisible},
                 {"at top", QAbstractItemView::PositionAtTop},
                 {"at bottom", QAbstractItemView::PositionAtBottom},
                 {"at centre", QAbstractItemView::PositionAtCenter}};
    for (const auto& [name, hint] : hints) {
        for (const bool perPixel : {false, true}) {
            QTest::addRow("scroll %s, %s", name, perPixel ? "by pixel" : "by row")
                << 1000 << perPixel << 700 << Step::ScrollTo << int(hint);
        }
    }
    QTest::newRow("scroll to the last of a million rows")
        << 1000000 << false << 999999 << Step::ScrollTo << int(QAbstractItemView::EnsureVisible);
    // A click on a row shown, once the list is scrolled.
    QTest::newRow("click the third row shown") << 1000 << false << 400 << Step::Click << 2;
    QTest::newRow("click the third row shown, by pixel") << 1000 << true << 400 << Step::Click << 2;
}

// Every move of the keys, every scroll to a row and every click leaves the two views standing
// alike, and painting the same pixels.
void UniformListViewTest::agreesWithTheListViewThatKeepsEachRow()
{
    QFETCH(int, rows);
    QFETCH(bool, perPixel);
    QFETCH(int, start);
    QFETCH(Step, step);
    QFETCH(int, value);
    SideBySide views(rows, true,
                     perPixel ? QAbstractItemView::ScrollPerPixel
                              : QAbstractItemView::ScrollPerItem);
    QVERIFY(views.Exposed());
    views.Both([&](QListView& view) {
        view.selectionModel()->setCurrentIndex(views.Row(start),
                                               QItemSelectionModel::ClearAndSelect);
    });
    QVERIFY2(StandingOf(views.Uniform()) == StandingOf(views.Stock()),
             qPrintable(Describe(StandingOf(views.Stock()))));

    views.Both([&](QListView& view) {
        switch (step) {
        case Step::Key:
            QTest::keyClick(&view, Qt::Key(value));
            break;
        case Step::ScrollTo:
            view.scrollTo(views.Row(start), QAbstractItemView::ScrollHint(value));
            break;
        case Step::Click: {
            const QModelIndex top = view.indexAt(QPoint(5, 1));
            const QPoint at = view.visualRect(views.Row(top.row() + value)).center();
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
            break;
        }
        }
    });

    const Standing uniform = StandingOf(views.Uniform());
    const Standing stock = StandingOf(views.Stock());
    QVERIFY2(uniform == stock,
             qPrintable(u"%1, against %2"_s.arg(Describe(uniform), Describe(stock))));
    QCOMPARE(views.Uniform().selectionModel()->selectedIndexes(),
             views.Stock().selectionModel()->selectedIndexes());
    // Each painted as it is with the focus, which one of them has at a time.
    const auto painted = [](QListView& view) {
        view.setFocus();
        return view.viewport()->grab().toImage();
    };
    QCOMPARE(painted(views.Uniform()), painted(views.Stock()));
}

// Below the last row, and in an empty list, there is no row to click.
void UniformListViewTest::pointsOutsideTheRowsHoldNoRow()
{
    SideBySide few(3, false, QAbstractItemView::ScrollPerItem);
    QVERIFY(few.Exposed());
    const QRect last = few.Uniform().visualRect(few.Row(2));
    QVERIFY(last.isValid());
    QCOMPARE(few.Uniform().indexAt(last.center()), few.Row(2));
    QVERIFY(!few.Uniform().indexAt(QPoint(last.center().x(), last.bottom() + 1)).isValid());
    QVERIFY(!few.Uniform().indexAt(QPoint(last.center().x(), -1)).isValid());

    SideBySide none(0, false, QAbstractItemView::ScrollPerItem);
    QVERIFY(none.Exposed());
    QVERIFY(!none.Uniform().indexAt(QPoint(5, 5)).isValid());
    QTest::keyClick(&none.Uniform(), Qt::Key_Down);
    QVERIFY(!none.Uniform().currentIndex().isValid());
    QCOMPARE(none.Uniform().verticalScrollBar()->maximum(), 0);
}

QTEST_MAIN(UniformListViewTest)
#include "uniform_list_view_test.moc"

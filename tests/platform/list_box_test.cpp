#include "catalogue/ansi_text.h"
#include "catalogue/title_finder.h"
#include "catalogue/title_store.h"
#include "list_entries.h"
#include "platform/key_codes.h"
#include "platform/list_box.h"
#include "platform/shown_text.h"
#include "reference_order.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>
#include <utility>

using namespace orvane::platform;
using orvane::catalogue::FoldCase;
using orvane::catalogue::FromAnsi;
using orvane::catalogue::kScanInMemoryOrder;
using orvane::catalogue::TitleStore;
using orvane::catalogue::ToAnsi;
using orvane::testing::Entries;
using orvane::testing::ReferenceLess;
using orvane::testing::RowsHolding;
using orvane::testing::View;
using namespace Qt::StringLiterals;

namespace
{

// What the view shows, row by row.
QStringList Rows(const ListBox& list)
{
    QStringList rows;
    const QAbstractItemModel* model = View(list).model();
    for (int row = 0; row < model->rowCount(); ++row) {
        rows.append(model->index(row, 0).data().toString());
    }
    return rows;
}

void AddAll(ListBox& list, const QStringList& items)
{
    for (const QString& item : items) {
        list.AddItem(item);
    }
}

// Adds a title of Windows-1252 bytes as the catalogues come to a list: in a title store filled
// apart from it, which the list takes.
void AddAnsi(ListBox& list, std::string_view title)
{
    TitleStore store;
    store.AppendAnsi(title);
    list.TakeAnsiItems(std::move(store));
}

// The entries are read and selected through the list's own members alone: none of the view's ways
// of reaching or replacing its model, or of changing how it selects, can be called on the list,
// nor can the list be handed on as the view. Each check holds of the view itself, so none of them
// could pass by being wrong.
template <class List>
concept TakesAModel = requires(List& list)
{
    list.setModel(nullptr);
};
template <class List>
concept GivesItsModel = requires(List& list)
{
    list.model();
};
template <class List>
concept GivesItsSelection = requires(List& list)
{
    list.selectionModel();
};
template <class List>
concept ChangesHowItSelects = requires(List& list)
{
    list.setSelectionMode(QAbstractItemView::MultiSelection);
};
template <class List>
concept PassesAsTheView = std::is_convertible_v<List*, QAbstractItemView*>;
template <class List>
concept BypassableFromOutside = TakesAModel<List> || GivesItsModel<List> ||
    GivesItsSelection<List> || ChangesHowItSelects<List> || PassesAsTheView<List>;
static_assert(!BypassableFromOutside<ListBox>);
static_assert(TakesAModel<QListView> && GivesItsModel<QListView> && GivesItsSelection<QListView> &&
              ChangesHowItSelects<QListView> && PassesAsTheView<QListView>);

} // namespace

class ListBoxTest final : public QObject
{
    Q_OBJECT

private slots:
    void sortedKeepsCaseBlindOrder_data();
    void sortedKeepsCaseBlindOrder();
    void sortedOrderHoldsWhenReadsComeBetweenAdditions();
    void sortedOrderHoldsForTextsSharingLongBeginnings();
    void sortedOrderHoldsForCharactersBeyondOneByte();
    void unsortedKeepsTheOrderOfArrival();
    void ansiItemsAreTheTextsOfTheirBytes();
    void itemsOfAnotherListAreCopiedAsItKeepsThem();
    void itemsOfAStoreFilledApartAreTakenInOrder_data();
    void itemsOfAStoreFilledApartAreTakenInOrder();
    void itemsBeyondTheRoomReservedStillFit_data();
    void itemsBeyondTheRoomReservedStillFit();
    void entriesOutliveTheRoomGivenBackOnARead_data();
    void entriesOutliveTheRoomGivenBackOnARead();
    void indexesContainingIgnoreCase_data();
    void indexesContainingIgnoreCase();
    void indexesContainingAgreesWithFoldedTexts();
    void searchOfALargeListOverSeveralBlocks_data();
    void searchOfALargeListOverSeveralBlocks();
    void listCountListTextAndClear();
    void entriesAfterAClearAreShownFromTheStart();
    void rowsMadeAsShownAreReadAndSearchedAsEntries();
    void longEntriesAreShownCutAndKeptWhole_data();
    void longEntriesAreShownCutAndKeptWhole();
    void selectionFollowsItsEntryWhenNewEntriesSortBeforeIt();
    void viewShowsTheEntriesOnceControlReturns();
    void enterAndTypedCharactersFireKeyPress();
    void navigationKeysStillMoveTheSelection();
    void firstKeyInAListWithNothingSelectedSelects_data();
    void firstKeyInAListWithNothingSelectedSelects();
    void doubleClickOnAnEntryFiresDblClickOnce();
    void clicksThatAreNotDoubleClicksOnAnEntryFireNothing();
    void clickBelowTheLastEntryKeepsTheSelection_data();
    void clickBelowTheLastEntryKeepsTheSelection();
};

void ListBoxTest::sortedKeepsCaseBlindOrder_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("case ignored") << QStringList{u"banana"_s, u"Cherry"_s, u"apple"_s, u"Date"_s}
                                  << QStringList{u"apple"_s, u"banana"_s, u"Cherry"_s, u"Date"_s};
    QTest::newRow("upper case does not sort first")
        << QStringList{u"zork"_s, u"ZORK II"_s, u"Zany"_s, u"abc"_s, u"ABD"_s}
        << QStringList{u"abc"_s, u"ABD"_s, u"Zany"_s, u"zork"_s, u"ZORK II"_s};
    QTest::newRow("equal keys keep their order of arrival")
        << QStringList{u"Myst"_s, u"MYST"_s, u"Loom"_s, u"myst"_s, u"loom"_s}
        << QStringList{u"Loom"_s, u"loom"_s, u"Myst"_s, u"MYST"_s, u"myst"_s};
    QTest::newRow("accented capitals fold with their small letters")
        << QStringList{u"\u00E9b"_s, u"\u00C9a"_s, u"\u0160x"_s, u"\u0161w"_s}
        << QStringList{u"\u0161w"_s, u"\u0160x"_s, u"\u00C9a"_s, u"\u00E9b"_s};
    QTest::newRow("prefix before longer title")
        << QStringList{u"Quest II"_s, u"quest"_s, u""_s, u"Quest"_s}
        << QStringList{u""_s, u"quest"_s, u"Quest"_s, u"Quest II"_s};
}

void ListBoxTest::sortedKeepsCaseBlindOrder()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, sorted);
    ListBox list;
    list.SetSorted(true);
    AddAll(list, added);
    QCOMPARE(Entries(list), sorted);
    QCOMPARE(Rows(list), sorted);
}

// Entries added after the list has been read are merged into the sorted ones: compared with a
// stable sort of everything on the folded keys, over many equal keys and reads at random points.
void ListBoxTest::sortedOrderHoldsWhenReadsComeBetweenAdditions()
{
    QRandomGenerator random(1997);
    const QStringList words{u"alpha"_s,         u"Alpha"_s,         u"ALPHA"_s,
                            u"beta"_s,          u"Beta"_s,          u"gamma"_s,
                            u"\u00C9t\u00E9"_s, u"\u00E9t\u00E9"_s, u"delta"_s};
    ListBox list;
    list.SetSorted(true);
    QStringList added;
    for (int i = 0; i < 2000; ++i) {
        const QString item =
            words[random.bounded(words.size())] + QString::number(random.bounded(4));
        list.AddItem(item);
        added.append(item);
        if (random.bounded(50) == 0) {
            QVERIFY(!list.List(0).isEmpty()); // reading sorts what has come so far
        }
    }
    QStringList expected = added;
    std::stable_sort(expected.begin(), expected.end(), ReferenceLess);
    QCOMPARE(Entries(list), expected);
}

// Texts over a few letters, in both cases and with a character 0, up to a dozen long: many share
// long beginnings, many are equal ignoring case, many begin others.
void ListBoxTest::sortedOrderHoldsForTextsSharingLongBeginnings()
{
    QRandomGenerator random(24);
    const QString letters = u"aAbB\u00E9\u00C9"_s + QChar(0);
    ListBox list;
    list.SetSorted(true);
    QStringList added;
    for (int i = 0; i < 5000; ++i) {
        QString item = random.bounded(2) == 0 ? u"long shared beginning "_s : QString();
        const int length = static_cast<int>(random.bounded(13));
        for (int c = 0; c < length; ++c) {
            item += letters[random.bounded(letters.size())];
        }
        list.AddItem(item);
        added.append(item);
    }
    QStringList expected = added;
    std::stable_sort(expected.begin(), expected.end(), ReferenceLess);
    QCOMPARE(Entries(list), expected);
}

// Characters that fold to more than a byte (the euro sign, s caron, y diaeresis from its capital)
// and characters outside the code page, which the list keeps in UTF-16, among ASCII letters, in
// texts that share beginnings longer than the five characters the sort compares at once.
void ListBoxTest::sortedOrderHoldsForCharactersBeyondOneByte()
{
    QRandomGenerator random(1966);
    const QString letters = u"aAbB\u20AC\u0160\u0161\u0178\u00FF\u0100\u0101\u03A9\u03C9"_s;
    // Four and nine shared characters put the first random one last in the sort's first and
    // second five; seven put it within the second.
    const QStringList beginnings{
        QString(), u"Shared beginning "_s, u"\u0160hared \u20AC "_s, u"Seven c"_s,
        u"Four"_s, u"Nine char"_s};
    ListBox list;
    list.SetSorted(true);
    QStringList added;
    for (int i = 0; i < 4000; ++i) {
        QString item = beginnings[random.bounded(beginnings.size())];
        const int length = static_cast<int>(random.bounded(20));
        for (int c = 0; c < length; ++c) {
            item += letters[random.bounded(letters.size())];
        }
        // Texts of the code page also come as bytes, the way the catalogues are filled.
        const std::string bytes = ToAnsi(item);
        if (FromAnsi(bytes) == item && random.bounded(2) == 0) {
            AddAnsi(list, bytes);
        } else {
            list.AddItem(item);
        }
        added.append(item);
    }
    QStringList expected = added;
    std::stable_sort(expected.begin(), expected.end(), ReferenceLess);
    QCOMPARE(Entries(list), expected);
}

void ListBoxTest::unsortedKeepsTheOrderOfArrival()
{
    const QStringList added{u"Zork"_s, u"loom"_s, u"Arcade"_s, u"arcade"_s, u"Myst"_s};
    ListBox list;
    QVERIFY(!list.Sorted());
    AddAll(list, added);
    QCOMPARE(Entries(list), added);
    QCOMPARE(Rows(list), added);
}

void ListBoxTest::ansiItemsAreTheTextsOfTheirBytes()
{
    TitleStore store;
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
        store.AppendAnsi(std::string(1, static_cast<char>(b)));
    }
    store.AppendAnsi(bytes);
    store.AppendAnsi({});
    ListBox list;
    list.TakeAnsiItems(std::move(store));
    QCOMPARE(list.ListCount(), 258);
    for (int b = 0; b < 256; ++b) {
        QCOMPARE(list.List(b), FromAnsi(std::string(1, static_cast<char>(b))));
    }
    QCOMPARE(list.List(256), FromAnsi(bytes));
    QCOMPARE(list.List(257), QString());
    QCOMPARE(Rows(list).size(), 258);
}

// Entries copied from a sorted list by their indexes, repeats and all, in the order asked: texts
// kept as bytes and as UTF-16 alike, and still whole once the list they came from is cleared.
void ListBoxTest::itemsOfAnotherListAreCopiedAsItKeepsThem()
{
    ListBox from;
    from.SetSorted(true);
    const QString longTitle = QString(70'000, u'x') + u"\u00E9nd"_s;
    AddAll(from, {u"Zork"_s, u"\u03A9mega"_s, longTitle, u"arcade \u20AC"_s, QString()});
    AddAnsi(from, "\x8A"
                  "kola");
    const QStringList sorted = Entries(from);
    const std::vector<int> indexes{1, 0, 5, 1, 4, 3, 2};
    ListBox to;
    to.AddItem(u"already there"_s);
    to.AddItemsOf(from, indexes);
    from.Clear();
    QStringList expected{u"already there"_s};
    for (const int index : indexes) {
        expected.append(sorted[index]);
    }
    QCOMPARE(Entries(to), expected);
    QCOMPARE(Rows(to).size(), expected.size());
}

void ListBoxTest::itemsOfAStoreFilledApartAreTakenInOrder_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("already");
    QTest::newRow("empty list, taken whole") << false << QStringList();
    QTest::newRow("empty sorted list, taken whole") << true << QStringList();
    QTest::newRow("list with entries, copied after them") << false << QStringList{u"first"_s};
    QTest::newRow("sorted list with entries, merged") << true << QStringList{u"Myst"_s, u"bard"_s};
}

// The titles of a store filled apart from the list (as the catalogues are, on two threads) become
// the list's entries as AddItem of the text of each would make them, and the store is left empty.
void ListBoxTest::itemsOfAStoreFilledApartAreTakenInOrder()
{
    QFETCH(bool, sorted);
    QFETCH(QStringList, already);
    // A byte above 127 (\x8A, a capital S with caron), and an empty title.
    const std::string titles[] = {"Zork", std::string(1, '\x8A') + "kola", "", "arcade", "Loom"};
    TitleStore store;
    ListBox expected;
    expected.SetSorted(sorted);
    AddAll(expected, already);
    for (const std::string& title : titles) {
        store.AppendAnsi(title);
        expected.AddItem(FromAnsi(title));
    }
    ListBox list;
    list.SetSorted(sorted);
    AddAll(list, already);

    list.TakeAnsiItems(std::move(store));

    QCOMPARE(Entries(list), Entries(expected));
    QCOMPARE(Rows(list), Rows(expected));
    // The store moved from is left empty, as TakeAnsiItems promises.
    QCOMPARE(store.Count(), std::size_t{0}); // NOLINT(bugprone-use-after-move)
}

// Room reserved up front in a store filled apart, as a catalogue's is, then titles added that fit
// it, fill it exactly, or overflow it in their number or their bytes (some longer than a whole
// block): every entry of the list that takes the store keeps its text. Room asked for by an index
// file larger than memory (a sparse one) is not all taken.
void ListBoxTest::itemsBeyondTheRoomReservedStillFit_data()
{
    using Size = qulonglong;
    QTest::addColumn<Size>("items");
    QTest::addColumn<Size>("bytes");
    QTest::addColumn<QList<int>>("lengths");
    QTest::newRow("nothing reserved") << Size{0} << Size{0} << QList<int>{3, 0, 7};
    QTest::newRow("room to spare") << Size{10} << Size{1000} << QList<int>{3, 0, 7};
    QTest::newRow("filled exactly") << Size{3} << Size{10} << QList<int>{3, 0, 7};
    QTest::newRow("one byte over") << Size{3} << Size{10} << QList<int>{3, 0, 8};
    QTest::newRow("more entries than reserved") << Size{1} << Size{100} << QList<int>{5, 5, 5, 5};
    QTest::newRow("entries past a block")
        << Size{2} << Size{64} << QList<int>{40, 70'000, 30, 200'000};
    // What a sparse index file of some 16 EB would ask for.
    QTest::newRow("more than memory holds")
        << Size{SIZE_MAX / 35} << Size{SIZE_MAX} << QList<int>{3, 0, 7};
}

void ListBoxTest::itemsBeyondTheRoomReservedStillFit()
{
    QFETCH(qulonglong, items);
    QFETCH(qulonglong, bytes);
    QFETCH(QList<int>, lengths);
    TitleStore store;
    store.AppendAnsi("before");
    store.ReserveRoom(static_cast<std::size_t>(items), static_cast<std::size_t>(bytes));
    QStringList expected{u"before"_s};
    for (int i = 0; i < lengths.size(); ++i) {
        const std::string text(static_cast<std::size_t>(lengths[i]), static_cast<char>('a' + i));
        store.AppendAnsi(text);
        expected.append(FromAnsi(text));
    }
    ListBox list;
    list.TakeAnsiItems(std::move(store));
    QCOMPARE(Entries(list), expected);
}

// A read gives back the whole pages of the room reserved in the store the list took whole that lie
// past the last title and past the last entry: the pages that hold them stay, wherever in its page
// the last one ends, and entries added after the read take the room again.
void ListBoxTest::entriesOutliveTheRoomGivenBackOnARead_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("last title ends inside a page") << QList<int>{100, 3000, 50} << QList<int>{10};
    QTest::newRow("last title ends on a page boundary")
        << QList<int>{1000, 3096} << QList<int>{4096, 1};
    QTest::newRow("last title runs into the next page") << QList<int>{4000, 200} << QList<int>{0};
    QTest::newRow("entries over more than a page") << QList<int>(300, 1) << QList<int>(300, 2);
}

void ListBoxTest::entriesOutliveTheRoomGivenBackOnARead()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    // As a catalogue takes its room: more than a huge page of each.
    TitleStore store;
    store.ReserveRoom(std::size_t{1} << 18, std::size_t{8} << 20);
    QStringList expected;
    const auto next = [&](int length) {
        const auto letter = static_cast<char>('a' + expected.size() % 26);
        expected.append(FromAnsi(std::string(static_cast<std::size_t>(length), letter)));
        return expected.back();
    };
    for (const int length : before) {
        store.AppendAnsi(ToAnsi(next(length)));
    }
    ListBox list;
    list.TakeAnsiItems(std::move(store));
    QCOMPARE(Entries(list), expected);
    for (const int length : after) {
        list.AddItem(next(length));
    }
    QCOMPARE(Entries(list), expected);
}

void ListBoxTest::indexesContainingIgnoreCase_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("found");
    const QStringList titles{u"Dark Tower"_s, u"tower of the moon"_s, u"TOWERING"_s, u"Town"_s,
                             u"Lighthouse"_s};
    QTest::newRow("any letter case") << titles << u"tOwEr"_s << QList<int>{0, 1, 2};
    QTest::newRow("no entry") << titles << u"castle"_s << QList<int>{};
    QTest::newRow("empty text is in every entry")
        << titles << QString() << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("text longer than the entries")
        << QStringList{u"Town"_s, u"To"_s} << u"Towns"_s << QList<int>{};
    QTest::newRow("whole entry") << QStringList{u"Myst"_s, u"Myst II"_s} << u"MYST"_s
                                 << QList<int>{0, 1};
    QTest::newRow("accented capitals")
        << QStringList{u"\u00C9cole"_s, u"l'\u00E9cole"_s, u"Ecole"_s} << u"\u00E9COLE"_s
        << QList<int>{0, 1};
    QTest::newRow("caron letters, beyond a byte folded")
        << QStringList{u"\u0160kola"_s, u"\u0161KOLA"_s, u"skola"_s} << u"\u0161kola"_s
        << QList<int>{0, 1};
    QTest::newRow("at the very end of a long entry")
        << QStringList{u"A title of some forty characters to the key"_s,
                       u"A title of some forty characters to the ke"_s}
        << u"THE KEY"_s << QList<int>{0};
    QTest::newRow("across sixteen characters")
        << QStringList{u"0123456789abcdeXY"_s, u"0123456789abcdef XY"_s} << u"exy"_s
        << QList<int>{0};
    QTest::newRow("first letters again later")
        << QStringList{u"totototowex"_s, u"tototower"_s} << u"tower"_s << QList<int>{1};
    QTest::newRow("bytes one bit from the first letter")
        << QStringList{u"`bc and some more text"_s, u"and some more text, @BC"_s} << u"@bc"_s
        << QList<int>{1};
    QTest::newRow("outside the code page")
        << QStringList{u"\u03A9mega tower"_s, u"\u03C9MEGA"_s, u"Omega"_s} << u"\u03C9mega"_s
        << QList<int>{0, 1};
}

void ListBoxTest::indexesContainingIgnoreCase()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QFETCH(QList<int>, found);
    ListBox list;
    AddAll(list, entries);
    const std::vector<int> indexes = list.IndexesContaining(text);
    QCOMPARE(QList<int>(indexes.begin(), indexes.end()), found);
}

// Texts of a few letters, searched for each of their pieces: the list finds exactly the entries
// whose folded texts hold the folded piece, in a sorted list as in an unsorted one.
void ListBoxTest::indexesContainingAgreesWithFoldedTexts()
{
    QRandomGenerator random(5);
    const QString letters = u"tTo\u00C9\u00E9\u0160\u0161 \u03C9"_s;
    for (const bool sorted : {false, true}) {
        ListBox list;
        list.SetSorted(sorted);
        for (int i = 0; i < 600; ++i) {
            QString item;
            const int length = static_cast<int>(random.bounded(40));
            for (int c = 0; c < length; ++c) {
                item += letters[random.bounded(letters.size())];
            }
            list.AddItem(item);
        }
        const QStringList entries = Entries(list);
        for (int search = 0; search < 60; ++search) {
            const QString& source = entries[random.bounded(entries.size())];
            const auto from = static_cast<qsizetype>(random.bounded(source.size() + 1));
            const QString text = source.mid(from, random.bounded(4) + 1).toUpper();
            QList<int> expected;
            for (int i = 0; i < entries.size(); ++i) {
                if (FoldCase(entries[i]).contains(FoldCase(text))) {
                    expected.append(i);
                }
            }
            const std::vector<int> indexes = list.IndexesContaining(text);
            QCOMPARE(QList<int>(indexes.begin(), indexes.end()), expected);
        }
    }
}

// A list just too short and one long enough to be searched through its memory, its texts in
// several blocks: some added one by one beyond the room reserved, some in UTF-16, one longer than
// a block and so in a block of its own that it fills exactly, and entries copied from another
// list.
void ListBoxTest::searchOfALargeListOverSeveralBlocks_data()
{
    QTest::addColumn<int>("count");
    // The list is read a third of the way through, after room for all was taken up front: the
    // unused end of that room is given back then, and the entries after it take it again.
    QTest::addColumn<bool>("readOnTheWay");
    // Six entries more are added after these.
    QTest::newRow("entry by entry") << static_cast<int>(kScanInMemoryOrder) - 7 << false;
    QTest::newRow("through the memory") << static_cast<int>(kScanInMemoryOrder) - 6 << false;
    QTest::newRow("through the memory, room given back on the way")
        << static_cast<int>(kScanInMemoryOrder) - 6 << true;
}

void ListBoxTest::searchOfALargeListOverSeveralBlocks()
{
    QFETCH(int, count);
    QFETCH(bool, readOnTheWay);
    const QStringList words{u"tower"_s, u"Dream"_s, u"racer"_s,    u"of"_s,        u"TIME"_s,
                            u"to"_s,    u"wer"_s,   u"T\u00D3W"_s, u"\u03C9mega"_s};
    QRandomGenerator random(11);
    const auto title = [&] {
        QString text;
        const int wordCount = static_cast<int>(random.bounded(1, 6));
        for (int w = 0; w < wordCount; ++w) {
            text += words[random.bounded(words.size())];
            if (random.bounded(3) != 0) {
                text += u' ';
            }
        }
        return text;
    };
    ListBox other;
    QStringList otherTexts;
    for (int i = 0; i < 50; ++i) {
        otherTexts.append(title());
        other.AddItem(otherTexts.back());
    }
    ListBox list;
    list.SetSorted(true);
    // The titles of bytes come in title stores filled apart from the list, as a catalogue's do;
    // the first, with room for all of them or for a few, is taken whole. Those in UTF-16 are added
    // one by one after the store filled before them.
    TitleStore store;
    if (readOnTheWay) {
        store.ReserveRoom(static_cast<std::size_t>(count), std::size_t{8} << 20);
    } else {
        store.ReserveRoom(1000, 4000);
    }
    QStringList wide;
    const auto takeStore = [&] {
        list.TakeAnsiItems(std::exchange(store, TitleStore()));
        AddAll(list, wide);
        wide.clear();
    };
    QStringList added; // every text added, to tell that none was lost on the way
    for (int i = 0; i < count; ++i) {
        if (readOnTheWay && i == count / 3) {
            takeStore();
            QCOMPARE(list.ListCount(), i);
            QVERIFY(!list.List(0).isEmpty());
        }
        const QString text = title();
        if (i % 997 == 0) {
            added.append(text + u" \u0394"_s);
            wide.append(added.back());
        } else if (i == count / 2) {
            added.append(QString(70'000, u'x') + u"to tower"_s);
            store.AppendAnsi(std::string(70'000, 'x') + "to tower");
        } else {
            const std::string bytes = ToAnsi(text); // a character outside the code page as "?"
            added.append(FromAnsi(bytes));
            store.AppendAnsi(bytes);
        }
    }
    takeStore();
    const std::vector<int> otherRows{3, 1, 4, 1, 5};
    for (const int row : otherRows) {
        added.append(otherTexts[row]);
    }
    list.AddItemsOf(other, otherRows);
    added.append(u"a last title: Tower"_s);
    AddAnsi(list, "a last title: Tower");
    QStringList kept = Entries(list);
    kept.sort();
    added.sort();
    QCOMPARE(kept, added);
    const QStringList entries = Entries(list);
    for (const QString& text :
         {u"tower"_s, u"dream racer"_s, u"TOWER"_s, u"wer to"_s, u"o tower"_s, u"\u00F3w"_s,
          u"\u03A9mega"_s, u"e \u0394"_s, u"xto"_s, u"absent"_s}) {
        const std::vector<int> indexes = list.IndexesContaining(text);
        QCOMPARE(QList<int>(indexes.begin(), indexes.end()), RowsHolding(entries, text));
    }
}

void ListBoxTest::listCountListTextAndClear()
{
    ListBox list;
    list.SetSorted(true);
    QCOMPARE(list.ListCount(), 0);
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(list.Text(), QString());

    AddAll(list, {u"Ultima"_s, u"King's Quest"_s, u"Loom"_s});
    QCOMPARE(list.ListCount(), 3);
    QCOMPARE(list.List(0), u"King's Quest"_s);
    QCOMPARE(list.List(2), u"Ultima"_s);
    QCOMPARE(list.List(3), QString());
    QCOMPARE(list.List(-1), QString());
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(list.Text(), QString());

    list.SetListIndex(1);
    QCOMPARE(list.ListIndex(), 1);
    QCOMPARE(list.Text(), u"Loom"_s);
    list.SetListIndex(-1);
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(list.Text(), QString());

    list.SetListIndex(2);
    list.Clear();
    QCOMPARE(list.ListCount(), 0);
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(list.Text(), QString());
    QCOMPARE(View(list).model()->rowCount(), 0);

    list.AddItem(u"Again"_s);
    QCOMPARE(Entries(list), QStringList{u"Again"_s});
}

void ListBoxTest::longEntriesAreShownCutAndKeptWhole_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("asBytes");
    QTest::addColumn<bool>("cut");
    const QString end = u" Ending"_s;
    QTest::newRow("a megabyte of bytes") << QString(1 << 20, u'x') + end << true << true;
    QTest::newRow("a megabyte outside the code page")
        << QString(1 << 20, u'\u03A9') + end << false << true;
    QTest::newRow("as long as a row shows")
        << QString(kLongestShownText - end.size(), u'y') + end << true << false;
    QTest::newRow("one character longer")
        << QString(kLongestShownText + 1 - end.size(), u'y') + end << true << true;
    // A character beyond UTF-16's first plane across the cut is dropped whole.
    QTest::newRow("surrogate pair at the cut")
        << QString(kLongestShownText - 2, u'z') + u"\U0001F600"_s + end << false << true;
}

// A title of a megabyte is shown cut in its row, made from a bounded number of characters, while
// the list still holds, finds and selects the whole title.
void ListBoxTest::longEntriesAreShownCutAndKeptWhole()
{
    QFETCH(QString, entry);
    QFETCH(bool, asBytes);
    QFETCH(bool, cut);
    ListBox list;
    list.SetSorted(true);
    list.AddItem(u"Another"_s);
    if (asBytes) {
        AddAnsi(list, ToAnsi(entry));
    } else {
        list.AddItem(entry);
    }
    list.Widget()->resize(200, 100);
    list.Widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.Widget()));

    const QString shown = View(list).model()->index(1, 0).data().toString();
    QVERIFY(shown.size() <= kLongestShownText);
    if (cut) {
        QVERIFY(shown.endsWith(u'\u2026'));
        const QString kept = shown.chopped(1);
        QVERIFY(entry.startsWith(kept));
        QVERIFY(kept.size() >= kLongestShownText - 2);
        QVERIFY(!kept.back().isHighSurrogate());
    } else {
        QCOMPARE(shown, entry);
    }
    QCOMPARE(list.List(1), entry);
    QCOMPARE(list.IndexesContaining(u"ending"_s), std::vector<int>{1});
    list.SetListIndex(1);
    QCOMPARE(list.Text(), entry);
}

void ListBoxTest::selectionFollowsItsEntryWhenNewEntriesSortBeforeIt()
{
    ListBox list;
    list.SetSorted(true);
    AddAll(list, {u"moon"_s, u"sun"_s});
    list.SetListIndex(1);
    QCOMPARE(list.Text(), u"sun"_s);

    AddAll(list, {u"Apple"_s, u"Earth"_s});
    QCOMPARE(list.Text(), u"sun"_s);
    QCOMPARE(list.ListIndex(), 3);
    QCOMPARE(View(list).currentIndex().row(), 3);
}

void ListBoxTest::viewShowsTheEntriesOnceControlReturns()
{
    ListBox list;
    list.SetSorted(true);
    list.Widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.Widget()));
    AddAll(list, {u"b"_s, u"C"_s, u"a"_s});
    QTRY_COMPARE(View(list).model()->rowCount(), 3);
    QCOMPARE(Rows(list), (QStringList{u"a"_s, u"b"_s, u"C"_s}));
}

void ListBoxTest::enterAndTypedCharactersFireKeyPress()
{
    ListBox list;
    AddAll(list, {u"one"_s, u"two"_s});
    list.Widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.Widget()));
    list.SetListIndex(0);
    QList<int> keys;
    list.OnKeyPress([&keys](int code) { keys.append(code); });
    int doubleClicks = 0;
    list.OnDblClick([&doubleClicks] { ++doubleClicks; });

    QTest::keyClick(list.Widget(), Qt::Key_Return);
    QTest::keyClick(list.Widget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(list.Widget(), 'x');
    QTest::keyClick(list.Widget(), Qt::Key_Escape);
    QCOMPARE(keys.size(), 4);
    QCOMPARE(keys[0], 13);
    QCOMPARE(keys[1], 13);
    QCOMPARE(keys[2], int('x'));
    QCOMPARE(keys[3], 27);
    QCOMPARE(doubleClicks, 0);
    QCOMPARE(list.Text(), u"one"_s);
}

void ListBoxTest::navigationKeysStillMoveTheSelection()
{
    ListBox list;
    AddAll(list, {u"one"_s, u"two"_s, u"three"_s});
    list.Widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.Widget()));
    list.SetListIndex(0);
    QList<int> keys;
    list.OnKeyPress([&keys](int code) { keys.append(code); });

    QTest::keyClick(list.Widget(), Qt::Key_Down);
    QCOMPARE(list.ListIndex(), 1);
    QTest::keyClick(list.Widget(), Qt::Key_End);
    QCOMPARE(list.Text(), u"three"_s);
    QTest::keyClick(list.Widget(), Qt::Key_Up);
    QCOMPARE(list.Text(), u"two"_s);
    QCOMPARE(keys.size(), 0);
}

void ListBoxTest::firstKeyInAListWithNothingSelectedSelects_data()
{
    QTest::addColumn<bool>("byTab");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("selected");
    // Tabbing in puts the focus mark on the first entry without selecting it; a click on another
    // control and back leaves no focus mark at all. Either way the first key selects.
    for (const bool byTab : {true, false}) {
        const char* how = byTab ? "tabbed in, " : "focus set, ";
        QTest::addRow("%sHome", how) << byTab << int(Qt::Key_Home) << u"one"_s;
        QTest::addRow("%sDown", how) << byTab << int(Qt::Key_Down) << u"one"_s;
        QTest::addRow("%sUp", how) << byTab << int(Qt::Key_Up) << u"one"_s;
        QTest::addRow("%sPage Up", how) << byTab << int(Qt::Key_PageUp) << u"one"_s;
        QTest::addRow("%sEnd", how) << byTab << int(Qt::Key_End) << u"three"_s;
    }
}

// A list with nothing selected: Home, Down, Up and Page Up select the first entry and End the
// last, so that Enter then has an entry to open.
void ListBoxTest::firstKeyInAListWithNothingSelectedSelects()
{
    QFETCH(bool, byTab);
    QFETCH(int, key);
    QFETCH(QString, selected);
    QWidget window;
    auto* before = new QWidget(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    auto* list = new ListBox(&window);
    AddAll(*list, {u"one"_s, u"two"_s, u"three"_s});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (byTab) {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
    } else {
        list->Widget()->setFocus(Qt::OtherFocusReason);
    }
    QTRY_VERIFY(list->Widget()->hasFocus());
    QCOMPARE(list->ListIndex(), -1);

    QTest::keyClick(list->Widget(), Qt::Key(key));
    QCOMPARE(list->Text(), selected);
    // From there the keys move on as usual.
    QTest::keyClick(list->Widget(), Qt::Key_Home);
    QCOMPARE(list->ListIndex(), 0);
    QTest::keyClick(list->Widget(), Qt::Key_Down);
    QCOMPARE(list->ListIndex(), 1);
}

void ListBoxTest::doubleClickOnAnEntryFiresDblClickOnce()
{
    ListBox list;
    list.SetSorted(true);
    AddAll(list, {u"Loom"_s, u"Zork"_s, u"Myst"_s});
    list.Widget()->resize(200, 200);
    list.Widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.Widget()));
    int doubleClicks = 0;
    QString textAtDoubleClick;
    list.OnDblClick([&] {
        ++doubleClicks;
        textAtDoubleClick = list.Text();
    });

    const QRect second = list.RowRect(1);
    QVERIFY(second.isValid());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(doubleClicks, 1);
    // The entry double-clicked is the one selected when the handler reads the list.
    QCOMPARE(textAtDoubleClick, u"Myst"_s);
}

void ListBoxTest::clicksThatAreNotDoubleClicksOnAnEntryFireNothing()
{
    ListBox list;
    AddAll(list, {u"Loom"_s, u"Zork"_s});
    list.Widget()->resize(200, 300);
    list.Widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.Widget()));
    int doubleClicks = 0;
    list.OnDblClick([&doubleClicks] { ++doubleClicks; });

    const QRect first = list.RowRect(0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(list.Text(), u"Loom"_s);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first.center());

    // Below the last entry there is nothing to open.
    const QRect last = list.RowRect(1);
    const QPoint below(last.center().x(), last.bottom() + 3 * last.height());
    QVERIFY(!View(list).indexAt(below).isValid());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(doubleClicks, 0);
}

void ListBoxTest::clickBelowTheLastEntryKeepsTheSelection_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("drag");
    QTest::addColumn<int>("selected");
    QTest::newRow("click") << Qt::LeftButton << false << 0;
    QTest::newRow("right click") << Qt::RightButton << false << 1;
    QTest::newRow("press, drag and release") << Qt::LeftButton << true << 1;
    QTest::newRow("click with nothing selected") << Qt::LeftButton << false << -1;
}

// The empty area below the last entry holds no entry to select: a click there leaves the
// selection as it was, as on a list box of the classic desktop, so that Enter still finds the
// entry it had.
void ListBoxTest::clickBelowTheLastEntryKeepsTheSelection()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, drag);
    QFETCH(int, selected);
    ListBox list;
    AddAll(list, {u"Loom"_s, u"Zork"_s});
    list.Widget()->resize(200, 300);
    list.Widget()->show();
    QVERIFY(QTest::qWaitForWindowActive(list.Widget()));
    list.SetListIndex(selected);
    QStringList enterSaw;
    list.OnKeyPress([&](int code) {
        if (code == kKeyEnter) {
            enterSaw.append(list.Text());
        }
    });

    const QRect last = list.RowRect(1);
    const QPoint below(last.center().x(), last.bottom() + 3 * last.height());
    QVERIFY(!View(list).indexAt(below).isValid());
    QTest::mousePress(list.viewport(), button, {}, below);
    if (drag) {
        QTest::mouseMove(list.viewport(), below + QPoint(20, 20));
    }
    QTest::mouseRelease(list.viewport(), button, {}, drag ? below + QPoint(20, 20) : below);
    QTest::keyClick(list.Widget(), Qt::Key_Return);

    QCOMPARE(list.ListIndex(), selected);
    QCOMPARE(enterSaw, QStringList{selected < 0 ? QString() : list.List(selected)});
}

// Clear takes the list back to its start: the entries added next are shown from the first row and
// the left edge, however far those before were scrolled, even when they come before the list is
// laid out again.
// Rows whose texts are made as they are shown stand in for entries wherever the list is read
// (the view, List, Text, the search of its entries) and are only asked for the rows read; a Clear
// makes it a list of entries again.
void ListBoxTest::rowsMadeAsShownAreReadAndSearchedAsEntries()
{
    ListBox list;
    list.Widget()->resize(200, 100);
    AddAll(list, {u"Kept"_s});
    QStringList asked;
    list.ShowRows(100'000, [&asked](int row) {
        asked.append(QString::number(row));
        return u"Row %1 of the Lighthouse"_s.arg(row);
    });
    QCOMPARE(list.ListCount(), 100'000);
    QCOMPARE(list.List(99'999), u"Row 99999 of the Lighthouse"_s);
    QCOMPARE(list.List(100'000), QString());
    asked.clear();
    list.Widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.Widget()));
    QCOMPARE(View(list).model()->rowCount(), 100'000);
    QCOMPARE(View(list).model()->index(3, 0).data().toString(), u"Row 3 of the Lighthouse"_s);
    // Painted, the list made the texts of the rows in sight alone.
    QVERIFY2(asked.size() < 1'000, qPrintable(QString::number(asked.size())));
    list.SetListIndex(7);
    QCOMPARE(list.Text(), u"Row 7 of the Lighthouse"_s);
    QCOMPARE(list.IndexesContaining(u"row 9999 OF"), (std::vector<int>{9999}));

    list.Clear();
    QCOMPARE(list.ListCount(), 0);
    AddAll(list, {u"After"_s});
    QCOMPARE(Entries(list), QStringList{u"After"_s});
}

void ListBoxTest::entriesAfterAClearAreShownFromTheStart()
{
    QStringList entries;
    for (int entry = 0; entry < 40; ++entry) {
        entries.append(u"Entry "_s + QString::number(entry));
    }
    entries.append(QString(200, u'W'));
    ListBox list;
    AddAll(list, entries);
    list.Widget()->resize(200, 100);
    list.Widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.Widget()));
    list.SetListIndex(static_cast<int>(entries.size()) - 1);
    QScrollBar* across = View(list).horizontalScrollBar();
    across->setValue(across->maximum());
    QVERIFY(list.RowRect(0).top() < 0);
    QVERIFY(list.RowRect(0).left() < 0);

    list.Clear();
    AddAll(list, entries);

    QCOMPARE(list.RowRect(0).topLeft(), QPoint(0, 0));
}

QTEST_MAIN(ListBoxTest)
#include "list_box_test.moc"

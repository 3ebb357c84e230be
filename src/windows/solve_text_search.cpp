#include "windows/solve_text_search.h"

#include "catalogue/ansi_text.h"
#include "catalogue/list_order.h"
#include "catalogue/title_store.h"
#include "database/solve_search.h"
#include "platform/announcement.h"
#include "platform/key_codes.h"
#include "platform/list_box.h"
#include "platform/logging.h"
#include "platform/text_box.h"
#include "platform/twips.h"
#include "platform/window_manager.h"
#include "windows/controls.h"
#include "windows/history_combo.h"
#include "windows/solve_viewer.h"
#include "windows/window_commands.h"
#include "windows/window_focus.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <unordered_map>

namespace orvane::windows
{
namespace
{

using database::CollectionId;

const QString kCaption = QStringLiteral("Search Solve Text");
const QString kSearching = QStringLiteral("Searching solves... Please wait...");
const QString kNoneFound = QStringLiteral("No solves found containing that text...");
const QString kFoundLead = QStringLiteral("Located ");
const QString kFoundMatch = QStringLiteral(" match in ");
const QString kFoundMatches = QStringLiteral(" matches in ");
const QString kFoundSolve = QStringLiteral(" solve!");
const QString kFoundSolves = QStringLiteral(" solves!");
const QString kNotWholeLead = QStringLiteral(" (");
const QString kNotWholeTail = QStringLiteral(" not read whole)");
const QString kOutOfMemory =
    QStringLiteral("Not enough memory to search every solve! Close other programs and try again!");

// What a search found: "Located 4 matches in 3 solves!", each word in the singular where its
// count is 1, or that none was found; then how many titles' solves could not be read whole, if
// any. The solves are the titles listed, as the program counts solves elsewhere, however many of
// them share a text.
QString StatusText(qsizetype matches, qsizetype solves, qsizetype notWhole)
{
    QString status = matches == 0
                         ? kNoneFound
                         : kFoundLead + QString::number(matches) +
                               (matches == 1 ? kFoundMatch : kFoundMatches) +
                               QString::number(solves) + (solves == 1 ? kFoundSolve : kFoundSolves);
    if (notWhole > 0) {
        status += kNotWholeLead + QString::number(notWhole) + kNotWholeTail;
    }
    return status;
}

QLabel* MakeStatusLine(QWidget* parent)
{
    QLabel* status = MakeLabel(parent, "Label1", QString(), 120, 3180, 5895, 255);
    status->setAccessibleDescription(QStringLiteral("Status"));
    status->setFrameStyle(QFrame::Box | QFrame::Plain);
    return status;
}

// The bar lies in a status area of its own, which a screen reader reads when asked, not at each
// step: its "100 percent" would come before the search's outcome.
QProgressBar* MakeSearchBar(QWidget* parent)
{
    constexpr int kLeft = 120, kTop = 3540, kWidth = 3975, kHeight = 255;
    return MakeProgressBar(MakeStatusArea(parent, kLeft, kTop, kWidth, kHeight), "ProgressBar1",
                           QStringLiteral("Search progress"), 0, 0, kWidth, kHeight);
}

QCheckBox* MakeCheckBox(QWidget* parent)
{
    auto* check = new QCheckBox(QStringLiteral("&Match case"), parent);
    NameControl(check, "Check1", WithoutAccessKey(check->text()));
    platform::PlaceTwips(check, 120, 480, 2415, 255);
    return check;
}

platform::ListBox* MakeResultList(QWidget* parent)
{
    auto* list = new platform::ListBox(parent);
    NameControl(list->Widget(), "List1", QStringLiteral("Solves found"));
    list->SetSorted(false);
    platform::PlaceTwips(list->Widget(), 120, 780, 5895, 2295);
    return list;
}

// Thrown out of a sort that `stop` ends.
struct SortStopped {
};

} // namespace

// What the window keeps of the titles a search found, made on the search's thread and handed to
// the window whole: a title costs its bytes and two numbers, and what its row shows of its solve
// (the number of matches, the first matching line as a row shows it) is kept once for each solve;
// the rows' texts are made as they are shown.
struct Form6::Found {
    struct Solve {
        QString firstLine;
        qsizetype matches;
        qsizetype firstMatch;
    };
    struct Row {
        std::uint32_t title; // in `titles`, in the order the search reported them
        std::uint32_t solve; // in `solves`
    };
    catalogue::TitleStore titles;
    std::vector<Row> rows; // the A to K titles first, then the L to Z ones
    std::size_t aToKRows = 0;
    std::vector<Solve> solves;
    qsizetype matches = 0;
    qsizetype notWhole = 0; // titles whose solve could not be read whole, listed or not

    // Puts the rows in the order of the lists, as the index files held them when the search ran (a
    // title added since the lists were filled too): the A to K titles in the order the main
    // window's first list sorts them (alphabetical with letter case ignored, character by character
    // by the catalogue's sort keys, equal titles in index order), then the L to Z titles in index
    // order. The search reports them in index order, A to K first, so a stable sort of the first
    // part is that order. It looks at `stop` as it goes: false when that ended it, the rows then in
    // no order.
    bool PutInCatalogueOrder(const std::atomic<bool>& stop)
    {
        const auto lToZ = rows.begin() + static_cast<std::ptrdiff_t>(aToKRows);
        const catalogue::FoldedLess less(titles.Texts());
        constexpr unsigned kComparisonsBetweenStopChecks = 4096;
        unsigned comparisons = 0;
        try {
            std::stable_sort(rows.begin(), lToZ, [&](const Row& a, const Row& b) {
                if (++comparisons % kComparisonsBetweenStopChecks == 0 &&
                    stop.load(std::memory_order_relaxed)) {
                    throw SortStopped();
                }
                return less(titles.At(a.title), titles.At(b.title));
            });
        } catch (const SortStopped&) {
            return false;
        }
        return true;
    }
};

// One search running off the event thread. It collects what the core reports and hands it to the
// window once it has run. The window stops it by its flag and lets it end on its own thread: it
// is let go when it says it has ended, and waited for only when the window goes.
struct Form6::Search final : database::SolveSearchSink {
    // `number` tells this search from those before it, which may have sent their reports.
    Search(Form6* window, database::SolveSearchQuery query, unsigned searchNumber)
        : number(searchNumber)
    {
        worker = std::thread([this, window, query = std::move(query)] {
            outcome = database::SearchSolves(query, *this, stop);
            // Put in order here, off the event thread: a search can find a great many titles.
            if (outcome == database::SolveSearchOutcome::Done &&
                !found->PutInCatalogueOrder(stop)) {
                outcome = database::SolveSearchOutcome::Stopped;
            }
            if (outcome != database::SolveSearchOutcome::Done) {
                found.reset();
            }
            placeOfSolve = {};
            QMetaObject::invokeMethod(
                window, [window, number = this->number] { window->SearchEnded(number); },
                Qt::QueuedConnection);
        });
    }
    ~Search() override
    {
        stop = true;
        worker.join();
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // The window reads the percentage done at its own pace (Form6::ShowProgress).
    void Progress(std::size_t done, std::size_t total) override
    {
        percentDone = static_cast<int>(done * 100 / std::max<std::size_t>(total, 1));
    }
    // A title whose solve could not be read whole is counted; it has a row only when what was read
    // holds the text. The titles of one solve share what their rows show of it, its first
    // matching line cut by the search to what a row shows.
    void Found(const database::TitleMatches& matches) override
    {
        found->notWhole += matches.readWhole ? 0 : 1;
        if (matches.matchCount == 0) {
            return;
        }
        const auto [solve, added] = placeOfSolve.try_emplace(
            matches.solve, static_cast<std::uint32_t>(found->solves.size()));
        if (added) {
            found->solves.push_back(
                {matches.lines.empty() ? QString()
                                       : catalogue::FromAnsi(matches.lines.front().text).trimmed(),
                 static_cast<qsizetype>(matches.matchCount),
                 static_cast<qsizetype>(matches.firstMatch)});
        }
        found->rows.push_back({static_cast<std::uint32_t>(found->titles.Count()), solve->second});
        found->aToKRows += matches.collection == CollectionId::AtoK ? 1 : 0;
        found->titles.AppendAnsi(matches.title);
        found->matches += static_cast<qsizetype>(matches.matchCount);
    }

    const unsigned number;
    std::atomic<bool> stop{false};
    std::atomic<int> percentDone{0};
    std::unique_ptr<Form6::Found> found = std::make_unique<Form6::Found>();
    std::unordered_map<std::size_t, std::uint32_t> placeOfSolve; // in found->solves
    database::SolveSearchOutcome outcome = database::SolveSearchOutcome::Done;
    std::thread worker;
};

// A tool window without control box, not in the task bar, like the title search.
Form6::Form6()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Combo1(MakeHistoryCombo(this, "Combo1", QStringLiteral("Solve text"), 120, 120, 5895, 315)),
      Check1(MakeCheckBox(this)), List1(MakeResultList(this)), Label1(MakeStatusLine(this)),
      ProgressBar1(MakeSearchBar(this)),
      command1(MakeButton(this, "command1", QStringLiteral("&Cancel"), 4200, 3480, 1815, 375)),
      progressTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("Form6"));
    constexpr int kProgressMilliseconds = 100;
    progressTimer_->setInterval(kProgressMilliseconds);
    connect(progressTimer_, &QTimer::timeout, this, &Form6::ShowProgress);
    setWindowTitle(kCaption);
    setFont(platform::MapFont(QStringLiteral("MS Sans Serif"), 8.25));
    platform::PlaceWindowTwips(this, 2085, 2790, 6150, 3960);
    setFixedSize(size());
    platform::KeepOffTaskBar(*this);

    setTabOrder(Combo1, Check1);
    setTabOrder(Check1, List1->Widget());
    setTabOrder(List1->Widget(), command1);

    connect(Combo1, &HistoryCombo::KeyPress, this, &Form6::Combo1_KeyPress);
    List1->OnDblClick([this] { OpenResult(List1->ListIndex()); });
    List1->OnKeyPress([this](int code) { List1_KeyPress(code); });
    connect(command1, &QPushButton::clicked, this, &Form6::command1_Click);

    Combo1->setFocus();
    // The status at its longest, with counts of seven digits (every title of two catalogues of a
    // million), and none found with as many solves not read whole.
    FitCaptions(this, {{Label1,
                        {kSearching, StatusText(0, 0, 9'999'999),
                         StatusText(9'999'999, 9'999'999, 9'999'999), kOutOfMemory}}});
}

Form6::~Form6()
{
    // Waits for each search stopped, which ends at its next look at its flag.
    search_.reset();
    stopping_.clear();
}

void Form6::StopSearch()
{
    if (search_) {
        search_->stop = true;
        stopping_.push_back(std::move(search_));
    }
    progressTimer_->stop();
}

void Form6::SearchEnded(unsigned number)
{
    if (search_ && search_->number == number) {
        ShowResults();
        return;
    }
    // A search stopped since: its thread has ended, or is about to.
    std::erase_if(stopping_, [number](const std::unique_ptr<Search>& search) {
        return search->number == number;
    });
}

qsizetype Form6::RowRoom() const
{
    // The characters the list could show at its narrowest characters' width; the list clips what
    // is past its edge.
    const QFontMetrics metrics(List1->Widget()->font());
    return List1->viewport()->width() / std::max(1, metrics.horizontalAdvance(u'i'));
}

void Form6::Combo1_KeyPress(int code)
{
    const QString wanted = Combo1->Text();
    if (code != platform::kKeyEnter || wanted.isEmpty()) {
        return;
    }
    Combo1->AddItem(wanted);
    Combo1->SetText(QString());
    StartSearch(wanted);
}

void Form6::StartSearch(const QString& text)
{
    StopSearch();
    List1->Clear();
    found_.reset();
    ProgressBar1->setValue(0);
    Label1->setText(kSearching);
    searchedLength_ = text.size();
    database::SolveSearchQuery query;
    query.text.resize(static_cast<std::size_t>(text.size()));
    // The solves are Windows-1252 text: one that has a character outside the code page is in
    // none of them, and searching with '?' in its place would find another text.
    if (!catalogue::EncodeAnsi(text, query.text.data())) {
        ShowOutcome(0, 0);
        return;
    }
    query.matchCase = Check1->isChecked();
    query.lines = database::SolveSearchQuery::Lines::First;
    query.lineCut = static_cast<std::size_t>(RowRoom());
    search_ = std::make_unique<Search>(this, std::move(query), ++searchCount_);
    progressTimer_->start();
}

void Form6::ShowProgress()
{
    if (search_) {
        ProgressBar1->setValue(search_->percentDone);
    }
}

void Form6::ShowResults()
{
    std::unique_ptr<Found> found = std::move(search_->found);
    const bool outOfMemory = search_->outcome == database::SolveSearchOutcome::OutOfMemory;
    search_.reset();
    progressTimer_->stop();
    ProgressBar1->setValue(100);
    if (outOfMemory || !found) {
        qCDebug(platform::SearchingLog) << "the search did not fit in the memory the system gives";
        platform::ShowOutcome(*Label1, kOutOfMemory);
        return;
    }
    found_ = std::move(found);
    rowRoom_ = RowRoom();
    List1->ShowRows(static_cast<int>(found_->rows.size()),
                    [this](int row) { return RowText(row); });
    ShowOutcome(found_->matches, found_->notWhole);
}

QString Form6::RowText(int row) const
{
    const Found::Row& kept = found_->rows[static_cast<std::size_t>(row)];
    const Found::Solve& solve = found_->solves[kept.solve];
    // No more of the title is made than the row shows.
    QString text = found_->titles.Text(kept.title, static_cast<std::size_t>(rowRoom_));
    if (text.size() < rowRoom_) {
        text += QStringLiteral(" (") + QString::number(solve.matches) + QStringLiteral("): ") +
                solve.firstLine;
    }
    return text.left(rowRoom_);
}

Form6::Result Form6::ResultAt(int row) const
{
    if (!found_ || row < 0 || static_cast<std::size_t>(row) >= found_->rows.size()) {
        return {};
    }
    const auto at = static_cast<std::size_t>(row);
    const Found::Row& kept = found_->rows[at];
    const Found::Solve& solve = found_->solves[kept.solve];
    return {found_->titles.Text(kept.title),
            at < found_->aToKRows ? CollectionId::AtoK : CollectionId::LtoZ, solve.matches,
            solve.firstMatch, solve.firstLine};
}

std::size_t Form6::LinesKept() const
{
    return found_ ? found_->solves.size() : 0;
}

void Form6::ShowOutcome(qsizetype matches, qsizetype notWhole)
{
    const qsizetype shown = found_ ? std::ssize(found_->rows) : 0;
    platform::ShowOutcome(*Label1, StatusText(matches, shown, notWhole));
    qCDebug(platform::SearchingLog).noquote().nospace()
        << "results shown: " << matches << " matches in " << shown << " solves, " << notWhole
        << " not read whole";
}

void Form6::List1_KeyPress(int code)
{
    if (code == platform::kKeyEnter) {
        OpenResult(List1->ListIndex());
    }
}

void Form6::OpenResult(int row)
{
    if (!found_ || row < 0 || static_cast<std::size_t>(row) >= found_->rows.size()) {
        return;
    }
    const Result result = ResultAt(row);
    Form3& viewer = ShowViewerFor(result.title);
    viewer.setEnabled(true);
    SetWindowFocus(viewer);
    viewer.LoadTitle(result.title, result.collection);
    if (result.matches > 0) {
        viewer.Text1->SetSelection(static_cast<int>(result.firstMatch),
                                   static_cast<int>(searchedLength_));
    }
    SetWindowFocus(viewer);
}

void Form6::command1_Click()
{
    StopSearch();
    hide();
}

void Form6::closeEvent(QCloseEvent* event)
{
    event->ignore();
    command1_Click();
}

void OpenSolveTextSearch()
{
    Form6& search = Form6::Instance();
    ShowInFront(search);
    search.Combo1->setFocus();
}

} // namespace orvane::windows

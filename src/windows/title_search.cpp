#include "windows/title_search.h"

#include "database/collections.h"
#include "platform/announcement.h"
#include "platform/key_codes.h"
#include "platform/list_box.h"
#include "platform/twips.h"
#include "platform/window_manager.h"
#include "windows/controls.h"
#include "windows/history_combo.h"
#include "windows/main_window.h"
#include "windows/number_text.h"
#include "windows/solve_viewer.h"
#include "windows/window_commands.h"
#include "windows/window_focus.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace orvane::windows
{
namespace
{

const QString kCaption = QStringLiteral("Search For Solve");
const QString kSearching = QStringLiteral("Searching database... Please wait...");
const QString kNoneFound = QStringLiteral("No titles found matching that description...");
const QString kFoundLead = QStringLiteral("Located");
const QString kFoundTail = QStringLiteral(" total matches!");

platform::ListBox* MakeResultList(QWidget* parent)
{
    auto* list = new platform::ListBox(parent);
    NameControl(list->Widget(), "List1", QStringLiteral("Titles found"));
    list->SetSorted(false);
    platform::PlaceTwips(list->Widget(), 120, 480, 5895, 2595);
    return list;
}

QLabel* MakeStatusLine(QWidget* parent)
{
    QLabel* status = MakeLabel(parent, "Label1", QString(), 120, 3240, 3255, 255);
    // Read out by its text, which changes; the description says what it is.
    status->setAccessibleDescription(QStringLiteral("Status"));
    status->setFrameStyle(QFrame::Box | QFrame::Plain);
    return status;
}

// Appends to `results` every entry of `catalogue`, in its order, that contains `wanted` with
// letter case ignored. Returns how many it appended; an empty catalogue gives none.
int AppendMatches(const platform::ListBox& catalogue, const QString& wanted,
                  platform::ListBox& results)
{
    const std::vector<int> found = catalogue.IndexesContaining(wanted);
    results.AddItemsOf(catalogue, found);
    return static_cast<int>(found.size());
}

} // namespace

// A tool window without control box: no close, minimise or maximise button, not in the task bar.
// A plain window rather than a dialog, so that neither Enter nor Esc presses a button for it.
Form2::Form2()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Combo1(MakeHistoryCombo(this, "Combo1", QStringLiteral("Title text"), 120, 120, 5895, 315)),
      List1(MakeResultList(this)), Label1(MakeStatusLine(this)),
      command1(MakeButton(this, "command1", QStringLiteral("&Cancel"), 4200, 3240, 1815, 375))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kCaption);
    setFont(platform::MapFont(QStringLiteral("MS Sans Serif"), 8.25));
    platform::PlaceWindowTwips(this, 2085, 3090, 6150, 3660);
    setFixedSize(size());
    platform::KeepOffTaskBar(*this);
    // Disabled until the search command shows it.
    setEnabled(false);

    setTabOrder(Combo1, List1->Widget());
    setTabOrder(List1->Widget(), command1);

    connect(Combo1, &HistoryCombo::KeyPress, this, &Form2::Combo1_KeyPress);
    // Only a double-click opens a result; Enter in the list does nothing.
    List1->OnDblClick([this] { List1_DblClick(); });
    connect(command1, &QPushButton::clicked, this, &QWidget::hide);

    Combo1->setFocus();
    // The longest count is of seven digits: every title of two catalogues of a million.
    FitCaptions(
        this, {{Label1,
                {kSearching, kNoneFound, kFoundLead + ClassicNumberText(9'999'999) + kFoundTail}}});
}

Form2::~Form2() = default;

void Form2::Combo1_KeyPress(int code)
{
    const QString wanted = Combo1->Text();
    if (code != platform::kKeyEnter || wanted.isEmpty()) {
        return;
    }
    Label1->setText(kSearching);
    // The search holds the event loop until it is done; show the status now.
    Label1->repaint();
    List1->Clear();
    Combo1->AddItem(wanted);

    // A to K matches in the sorted order of the main window's first list, then L to Z matches in
    // index file order.
    int matches = 0;
    if (Form1::Exists()) {
        const Form1& main = Form1::Instance();
        for (const database::Collection& collection : database::kCollections) {
            matches += AppendMatches(*main.CatalogueList(collection.id), wanted, *List1);
        }
    }

    Combo1->SetText(QString());
    platform::ShowOutcome(
        *Label1, matches <= 0 ? kNoneFound : kFoundLead + ClassicNumberText(matches) + kFoundTail);
}

void Form2::List1_DblClick()
{
    const QString title = List1->Text();
    Form3& viewer = ShowViewerFor(title);
    viewer.setEnabled(true);
    SetWindowFocus(viewer);
    // A title in both collections opens from A to K, which is tried first.
    if (!viewer.LoadTitle(title, database::CollectionId::AtoK)) {
        viewer.LoadTitle(title, database::CollectionId::LtoZ);
    }
    SetWindowFocus(viewer);
}

void Form2::closeEvent(QCloseEvent* event)
{
    // Hidden as by Cancel, never destroyed: the history lasts for the whole run.
    event->ignore();
    hide();
}

void OpenTitleSearch()
{
    Form2& search = Form2::Instance();
    ShowInFront(search);
    search.setEnabled(true);
    search.List1->Clear();
    search.Label1->setText(QString());
    search.Combo1->setFocus();
}

} // namespace orvane::windows

#include "windows/find_dialog.h"

#include "catalogue/ansi_text.h"
#include "platform/announcement.h"
#include "platform/key_codes.h"
#include "platform/message_box.h"
#include "platform/text_box.h"
#include "platform/twips.h"
#include "platform/window_manager.h"
#include "windows/controls.h"
#include "windows/history_combo.h"
#include "windows/solve_viewer.h"
#include "windows/window_commands.h"
#include "windows/window_focus.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace orvane::windows
{
namespace
{

const QString kCaption = QStringLiteral("Search for text...");
const QString kNotFound = QStringLiteral("Text not found!");
// The room left between a match and the dialog that has stepped aside from it.
constexpr int kMatchGap = 8;

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height)
{
    auto* check = new QCheckBox(caption, parent);
    NameControl(check, name, WithoutAccessKey(caption));
    platform::PlaceTwips(check, left, top, width, height);
    // The caption is laid out for a narrower font; the box may grow to the right, where the
    // dialog has room up to its buttons.
    check->resize(std::max(check->width(), check->sizeHint().width()), check->height());
    return check;
}

// The text of the solve on view; none while the viewer is closed or hidden. The viewer is not
// created just to be searched.
QString ViewedText()
{
    if (!Form3::Exists() || !Form3::Instance().isVisible()) {
        return {};
    }
    return Form3::Instance().Text1->Text();
}

// The position, from 1, of the first occurrence of `wanted` in `text` at or after `start`; 0 for
// none. Without `matchCase` letter case is ignored, é matching É as e matches E. Folding keeps
// every character in its place, so the position holds for the text as shown.
int FirstOccurrence(const QString& text, const QString& wanted, int start, bool matchCase)
{
    if (start < 1 || start > text.size()) {
        return 0;
    }
    const qsizetype found = matchCase ? text.indexOf(wanted, start - 1)
                                      : catalogue::IndexOfIgnoringCase(text, wanted, start - 1);
    return found < 0 ? 0 : static_cast<int>(found) + 1;
}

// The line of `text` that holds the character at `index` (from 0), without its line end: what a
// screen reader says of a match, as a reader looking at the viewer sees it.
QString LineHolding(const QString& text, qsizetype index)
{
    const qsizetype start = text.lastIndexOf(u'\n', index) + 1;
    qsizetype end = text.indexOf(u'\n', index);
    if (end < 0) {
        end = text.size();
    }
    if (end > start && text.at(end - 1) == u'\r') {
        --end;
    }
    return text.mid(start, end - start);
}

// The rows of the viewer's shown text that the dialog lies over, in pixels from the text's top;
// none (bottom above top) where it lies beside the text. Under X the window manager reports where
// the dialog's frame lies. A Wayland compositor tells a program nothing of where its windows lie:
// it places the dialog, which belongs to the viewer, centred over the viewer, and both frames
// have the same title bar, so the dialog is taken to lie from the middle of the viewer up and
// down by half its frame. The toolkit knows the bar's height where it draws the bar; where the
// compositor draws it, the bar is taken to be as high as the dialog, which puts the covered rows
// higher than they can be.
std::pair<int, int> CoveredRows(const QWidget& dialog, const QWidget& viewer, const QWidget& shown,
                                bool placedByCompositor)
{
    if (placedByCompositor) {
        const QWindow* const window = dialog.windowHandle();
        const QMargins margins = window != nullptr ? window->frameMargins() : QMargins();
        const int titleBar = margins.top() > 0 ? margins.top() : dialog.height();
        const int textTop = shown.mapTo(&viewer, QPoint(0, 0)).y();
        const int top = (viewer.height() - dialog.height()) / 2 - titleBar - textTop;
        return {top, top + titleBar + dialog.height() + margins.bottom() - 1};
    }
    const QRect frame = dialog.frameGeometry();
    const QRect text(shown.mapToGlobal(QPoint(0, 0)), shown.size());
    if (frame.right() < text.left() || frame.left() > text.right()) {
        return {0, -1};
    }
    return {frame.top() - text.top(), frame.bottom() - text.top()};
}

} // namespace

// A tool window without control box: no close, minimise or maximise button, not in the task bar.
// A plain window rather than a dialog, so that neither Enter nor Esc presses a button for it.
Form8::Form8()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Label1(MakeLabel(this, "Label1", QStringLiteral("Find text:"), 120, 120, 735, 255)),
      Combo1(MakeHistoryCombo(this, "Combo1", QStringLiteral("Find text"), 840, 120, 2895, 315)),
      Check1(MakeCheckBox(this, "Check1", QStringLiteral("&Match case"), 840, 480, 1575, 255)),
      Check2(
          MakeCheckBox(this, "Check2", QStringLiteral("Search from &start"), 840, 720, 1695, 255)),
      Command1(MakeButton(this, "Command1", QStringLiteral("&Find next"), 3840, 120, 1335, 375)),
      Command2(MakeButton(this, "Command2", QStringLiteral("&Cancel"), 3840, 600, 1335, 375))
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(kCaption);
    setFont(platform::MapFont(QStringLiteral("MS Sans Serif"), 8.25));
    platform::PlaceWindowTwips(this, 2670, 3405, 5250, 1020);
    setFixedSize(size());
    platform::KeepOffTaskBar(*this);
    Label1->setBuddy(Combo1);

    setTabOrder(Combo1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Check1);
    setTabOrder(Check1, Check2);

    connect(Combo1, &HistoryCombo::KeyPress, this, &Form8::Combo1_KeyPress);
    // Find next is the same search as Enter in the text.
    connect(Command1, &QPushButton::clicked, this,
            [this] { Combo1_KeyPress(platform::kKeyEnter); });
    connect(Command2, &QPushButton::clicked, this, &Form8::Command2_Click);

    Combo1->setFocus();
    FitCaptions(this);
}

Form8::~Form8() = default;

void Form8::Combo1_KeyPress(int code)
{
    const QString typed = Combo1->Text();
    if (code != platform::kKeyEnter || typed.isEmpty()) {
        return;
    }
    // A new text, even one that differs only in letter case, starts from the top and joins the
    // history.
    if (typed != searchText_) {
        Combo1->AddItem(typed);
        searchText_ = typed;
        nextStart_ = 1;
    }
    if (Check2->isChecked()) {
        nextStart_ = 1;
    }
    const QString text = ViewedText();
    matchPos_ = FirstOccurrence(text, searchText_, nextStart_, Check1->isChecked());
    if (matchPos_ != 0) {
        // The viewer shows the match while the focus stays here for the next Find. The next
        // search starts one character on, so matches may overlap.
        Form3::Instance().Text1->SetSelection(matchPos_ - 1, static_cast<int>(searchText_.size()));
        StepAsideFrom(Form3::Instance().Text1->SelectionScreenRect());
        // The focus stays here, so a screen reader is told where the match is.
        platform::Announce(*this, LineHolding(text, matchPos_ - 1).trimmed());
        nextStart_ = matchPos_ + 1;
        return;
    }
    platform::MsgBox(kNotFound, platform::kButtonsOk);
    Combo1->setFocus();
}

// The match is kept clear of the dialog. The viewer's text is scrolled so that the match is on
// the first line shown where the dialog does not lie over that line, else on the first line under
// the dialog: the text moves, not the windows, as a window manager may refuse to move a window
// (and a Wayland compositor places every window itself). Where the compositor places the dialog
// the match is always scrolled so, whether or not it looked clear. Only where no line shown is
// clear of the dialog does the dialog move out of the match's way, as little as it takes: to just
// below the match where the screen has room for it there, else to just above it.
void Form8::StepAsideFrom(const QRect& match)
{
    const bool placedByCompositor =
        QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
    Form3& viewer = Form3::Instance();
    const QWidget& shown = *viewer.Text1->viewport();
    if (!isVisible()) {
        return;
    }
    const auto [coveredTop, coveredBottom] = CoveredRows(*this, viewer, shown, placedByCompositor);
    const int matchTop = match.top() - shown.mapToGlobal(QPoint(0, 0)).y();
    const bool covered = coveredTop <= coveredBottom && matchTop <= coveredBottom &&
                         matchTop + match.height() - 1 >= coveredTop;
    if (!placedByCompositor && !covered) {
        return;
    }
    if (viewer.Text1->ScrollSelectionClearOf(coveredTop, coveredBottom) || placedByCompositor) {
        return;
    }
    const QWindow* const window = windowHandle();
    const QScreen* const shownOn = screen();
    if (window == nullptr || shownOn == nullptr) {
        return;
    }
    // The frame as the window manager has drawn it, measured afresh.
    const QMargins margins = window->frameMargins();
    const QRect frame = geometry().marginsAdded(margins);
    if (!frame.intersects(match)) {
        return;
    }
    const QRect area = shownOn->availableGeometry();
    int top = match.bottom() + 1 + kMatchGap;
    if (top + frame.height() > area.bottom() + 1) {
        top = match.top() - kMatchGap - frame.height();
        if (top < area.top()) {
            return;
        }
    }
    setGeometry(QRect(QPoint(frame.left() + margins.left(), top + margins.top()), size()));
}

void Form8::Command2_Click()
{
    if (Form3::Exists()) {
        Form3& viewer = Form3::Instance();
        if (viewer.isEnabled() && viewer.isVisible()) {
            SetWindowFocus(viewer);
        }
    }
    hide();
}

void Form8::closeEvent(QCloseEvent* event)
{
    event->ignore();
    Command2_Click();
}

void KeepFindDialogOverViewer()
{
    if (!Form8::Exists() || !Form3::Exists() || !Form3::Instance().isVisible()) {
        return;
    }
    Form8& dialog = Form8::Instance();
    QWindow* const viewer = Form3::Instance().windowHandle();
    dialog.winId();
    QWindow* const window = dialog.windowHandle();
    if (viewer == nullptr || window == nullptr || window->transientParent() == viewer) {
        return;
    }
    // The dialog is transient for the viewer: the window manager stacks it above the viewer and
    // raises it with it. It reads the tie when the dialog is shown, so a shown dialog is shown
    // again, without taking the activation from the window that has it.
    window->setTransientParent(viewer);
    if (dialog.isVisible()) {
        const bool active = QApplication::activeWindow() == &dialog;
        dialog.setAttribute(Qt::WA_ShowWithoutActivating, !active);
        dialog.hide();
        dialog.show();
        dialog.setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

void ShowFindDialog()
{
    Form8& dialog = Form8::Instance();
    KeepFindDialogOverViewer();
    ShowInFront(dialog);
    dialog.Combo1->setFocus();
}

} // namespace orvane::windows

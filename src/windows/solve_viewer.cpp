#include "windows/solve_viewer.h"

#include "catalogue/ansi_text.h"
#include "platform/announcement.h"
#include "platform/caption.h"
#include "platform/key_codes.h"
#include "platform/logging.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/text_box.h"
#include "platform/title_bar.h"
#include "platform/twips.h"
#include "platform/window_manager.h"
#include "windows/artwork.h"
#include "windows/controls.h"
#include "windows/database_location.h"
#include "windows/number_text.h"
#include "windows/window_commands.h"
#include "windows/window_focus.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace orvane::windows
{
namespace
{

// Once the viewer has gone, the window on top of the program's others becomes the active one. The
// window manager would give the focus to one of its own choice, which may lie under another: a
// title search in front of the main window, left half hidden while typing went to the main window.
void ActivateTopWindow()
{
    if (QWidget* top = platform::TopWindow()) {
        SetWindowFocus(*top);
    }
}

const QString kInitialCaption = QStringLiteral("Viewing Solve...");
const QString kPrinting = QStringLiteral("Printing solve... Please wait...");
const QString kPrinted = QStringLiteral("Successfully spooled solve...");
// Shown in the status line after a print that failed; the message box has said why.
const QString kNotPrinted = QStringLiteral("Couldn't print solve...");
const QString kPrintErrorLead = QStringLiteral("Error! Couldn't print solve... Error:");
const QString kPrintErrorAdvice =
    QStringLiteral("Please check your printer settings and try again!");

platform::TextBox* MakeTextBox(QWidget* parent)
{
    auto* text = new platform::TextBox(parent);
    NameControl(text->Widget(), "Text1", QStringLiteral("Solve text"));
    platform::PlaceTwips(text->Widget(), 0, 120, 9495, 4695);
    text->setFont(platform::MapFont(QStringLiteral("Fixedsys"), 9));
    QPalette colours = text->palette();
    colours.setColor(QPalette::Text, Qt::black);
    text->setPalette(colours);
    return text;
}

// The status line and the progress bar over it lie in one status area, as wide as both and as
// high as the bar; the line lies at 0,5040 in the window, in twips.
constexpr int kStatusTop = 4920;
constexpr int kStatusWidth = 5175;
constexpr int kStatusHeight = 375;

QLabel* MakeStatusLine(QWidget* parent)
{
    QLabel* status =
        MakeLabel(parent, "Label1", QString(), 0, 5040 - kStatusTop, kStatusWidth, 255);
    // Read out by its text, which changes; the description says what it is.
    status->setAccessibleDescription(QStringLiteral("Status"));
    status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->setFont(platform::MapFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    return status;
}

} // namespace

// The viewer as the solve loader sees it. Texts cross over as ANSI bytes, one byte to one
// character, so the loader's lengths are the text box's lengths.
class Form3::Viewer final : public database::ViewerSink
{
public:
    explicit Viewer(Form3& form) : form_(form), progress_(form.ProgressBar1) {}

    void ShowProgress() override
    {
        form_.ProgressBar1->show();
        progress_.Start();
    }
    void SetProgress(double value) override { progress_.SetValue(value); }
    void FinishProgress() { progress_.Finish(); }
    std::string GetText() const override { return catalogue::ToAnsi(form_.Text1->Text()); }
    bool ReplaceText(std::string_view text) override
    {
        return form_.Text1->SetText(catalogue::FromAnsi(text));
    }

private:
    Form3& form_;
    ProgressPainter progress_;
};

Form3::Form3()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      Text1(MakeTextBox(this)),
      Label1(MakeStatusLine(MakeStatusArea(this, 0, kStatusTop, kStatusWidth, kStatusHeight))),
      ProgressBar1(MakeProgressBar(Label1->parentWidget(), "ProgressBar1",
                                   QStringLiteral("Loading progress"), 0, 0, kStatusWidth,
                                   kStatusHeight)),
      Command2(MakeButton(this, "Command2", QStringLiteral("&Print Solve"), 5280, 4920, 1335, 375)),
      Command3(
          MakeButton(this, "Command3", QStringLiteral("&Search for text"), 6720, 4920, 1455, 375)),
      Command1(MakeButton(this, "Command1", QStringLiteral("&Cancel"), 8280, 4920, 1215, 375)),
      viewer_(std::make_unique<Viewer>(*this))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(kInitialCaption);
    setWindowIcon(OrvaneIcon());
    setFont(platform::MapFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Fixed border: the window keeps the size of its client area.
    platform::PlaceWindowTwips(this, 675, 945, 9510, 5355);
    setFixedSize(size());
    // Its caption is a solve's title, which may be long.
    platform::KeepCaptionInTitleBar(*this);

    // The bar lies over the status line until Print hides it.
    ProgressBar1->raise();

    setTabOrder(Text1->Widget(), Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);

    connect(Command2, &QPushButton::clicked, this, &Form3::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, [] { ShowFindDialog(); });
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    Text1->OnKeyPress([this](int code) { Text1_KeyPress(code); });

    // Command1 is the Cancel button: Esc presses it wherever the focus is in the viewer, the text
    // box included.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, Command1, &QPushButton::click);

    Text1->setFocus();
    FitCaptions(this, {{Label1, {kPrinting, kPrinted, kNotPrinted}}});
}

Form3::~Form3() = default;

bool Form3::LoadTitle(const QString& title, database::CollectionId collection)
{
    database::LoadReport report;
    const bool found = database::LoadSolve(catalogue::ToAnsi(title), collection, *viewer_, {},
                                           &report, DatabaseStaging());
    viewer_->FinishProgress();
    if (!report.failure.empty()) {
        qCDebug(platform::LoadingLog).noquote().nospace()
            << "the solve of \"" << title << "\" in collection " << static_cast<int>(collection)
            << " could not be read whole: " << QString::fromStdString(report.failure);
    }
    if (!found) {
        // The caption already names this title: the text of the solve on view before is not
        // its text.
        viewer_->ReplaceText({});
    }
    return found;
}

void Form3::Command2_Click()
{
    ProgressBar1->hide();
    platform::ShowOutcome(*Label1, kPrinting);
    // Printing paints the windows while it waits, but show the status before the document is made.
    Label1->repaint();
    const int error = platform::PrintText(Text1->Text(), windowTitle());
    if (error != 0) {
        platform::MsgBox(kPrintErrorLead + ClassicNumberText(error) + QStringLiteral("\r\n\r\n") +
                             kPrintErrorAdvice,
                         platform::kButtonsOk);
        platform::ShowOutcome(*Label1, kNotPrinted);
        return;
    }
    platform::ShowOutcome(*Label1, kPrinted);
}

void Form3::Command1_Click()
{
    hide();
    Unload();
    ActivateTopWindow();
}

void Form3::Text1_KeyPress(int code)
{
    if (code == platform::kKeyCtrlF) {
        ShowFindDialog();
    }
}

void Form3::closeEvent(QCloseEvent* event)
{
    // The close box destroys the viewer, as Cancel does.
    event->accept();
    Unload();
    ActivateTopWindow();
}

void Form3::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QMetaObject::invokeMethod(
        this, [] { KeepFindDialogOverViewer(); }, Qt::QueuedConnection);
}

Form3& ShowViewerFor(const QString& title)
{
    Form3& viewer = Form3::Instance();
    platform::SetCaption(viewer, title);
    ShowInFront(viewer);
    return viewer;
}

void OpenTitle(const QString& title, database::CollectionId collection)
{
    ShowViewerFor(title).LoadTitle(title, collection);
}

} // namespace orvane::windows

#include "windows/version_info.h"

#include "database/collections.h"
#include "platform/application_title.h"
#include "platform/list_box.h"
#include "platform/title_bar.h"
#include "platform/twips.h"
#include "platform/window_manager.h"
#include "windows/controls.h"
#include "windows/main_window.h"
#include "windows/number_text.h"
#include "windows/window_commands.h"
#include "windows/window_focus.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <utility>

namespace orvane::windows
{
namespace
{

const QString kCaption = QStringLiteral("Version Information");
const QString kVersion = QStringLiteral("v1.9 for Windows 95");
const QString kDate = QStringLiteral("January 24th, 1997");
const QString kWebPage = QStringLiteral("https://www.kestrow.example/");
const QString kEmail = QStringLiteral("kestrow@kestrow.example");

// A caption of the left column, in bold.
QLabel* MakeHeading(QWidget* frame, const char* name, const QString& caption, int left, int top,
                    int width, int height)
{
    QLabel* label = MakeLabel(frame, name, caption, left, top, width, height);
    label->setFont(platform::MapFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    return label;
}

// The number of titles in both catalogues, as the window shows it. The sum is taken wide, so that
// catalogues of any size give their true total.
QString TotalSolves()
{
    long long total = 0;
    if (Form1::Exists()) {
        const Form1& main = Form1::Instance();
        for (const database::Collection& collection : database::kCollections) {
            total += main.CatalogueList(collection.id)->ListCount();
        }
    }
    return ClassicNumberText(total).trimmed();
}

} // namespace

// A tool window with a close box and no minimise or maximise button, not in the task bar. The
// labels lie in the frame, whose corner is the window's.
Form5::Form5()
    : QWidget(nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Frame1(MakeFrame(this, "Frame1", platform::ApplicationTitle(), platform::ApplicationTitle(),
                       0, 0, 3495, 2295)),
      Label2(MakeHeading(Frame1, "Label2", QStringLiteral("Version:"), 240, 240, 1215, 255)),
      Label1(MakeLabel(Frame1, "Label1", kVersion, 1440, 240, 1575, 255)),
      Label3(MakeHeading(Frame1, "Label3", QStringLiteral("Date:"), 240, 480, 1215, 255)),
      Label4(MakeLabel(Frame1, "Label4", kDate, 1440, 480, 1575, 255)),
      Label8(
          MakeHeading(Frame1, "Label8", QStringLiteral("Kestrow Web Page:"), 240, 720, 2535, 255)),
      Label9(MakeLabel(Frame1, "Label9", kWebPage, 480, 960, 2895, 255)),
      Label10(MakeHeading(Frame1, "Label10", QStringLiteral("Email:"), 240, 1200, 1215, 255)),
      Label11(MakeLabel(Frame1, "Label11", kEmail, 1440, 1200, 1815, 255)),
      Label6(MakeHeading(Frame1, "Label6", QStringLiteral("Total Solves:"), 240, 1560, 1215, 255)),
      Label7(MakeLabel(Frame1, "Label7", TotalSolves(), 1440, 1560, 1575, 255)),
      Command1(MakeButton(this, "Command1", QStringLiteral("&Cancel"), 1920, 2400, 1575, 375))
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(kCaption);
    setFont(platform::MapFont(QStringLiteral("MS Sans Serif"), 8.25));
    platform::PlaceWindowTwips(this, 3285, 2130, 3540, 2805);
    setFixedSize(size());
    // Where the title bar needs more room for the caption than the window is wide, the window
    // grows to the right, and the frame and the Cancel button keep their distance from its edge.
    if (const int extra = platform::CaptionRoomWidth(*this, kCaption) - width(); extra > 0) {
        Frame1->resize(Frame1->width() + extra, Frame1->height());
        Command1->move(Command1->x() + extra, Command1->y());
        setFixedWidth(width() + extra);
    }
    platform::KeepOffTaskBar(*this);
    Label7->setAccessibleDescription(QStringLiteral("Total Solves"));
    // A screen reader reads a dialog's description as the dialog opens, as it reads a message
    // box's text: here each heading with its figure, as the window shows them.
    QStringList figures;
    for (const auto& [heading, figure] :
         {std::pair{Label2, Label1}, std::pair{Label3, Label4}, std::pair{Label8, Label9},
          std::pair{Label10, Label11}, std::pair{Label6, Label7}}) {
        figures.append(heading->text() + u' ' + figure->text());
    }
    setAccessibleDescription(figures.join(QStringLiteral(", ")));

    // Cancel only hides the window, and Esc presses it; the total stays as counted.
    connect(Command1, &QPushButton::clicked, this, &QWidget::hide);
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, Command1, &QPushButton::click);

    Command1->setFocus();
    FitCaptions(this);
}

Form5::~Form5() = default;

void Form5::closeEvent(QCloseEvent* event)
{
    event->accept();
    Unload();
}

void ShowVersionInfo()
{
    Form5& version = Form5::Instance();
    version.setEnabled(true);
    ShowInFront(version);
    SetWindowFocus(version);
}

} // namespace orvane::windows

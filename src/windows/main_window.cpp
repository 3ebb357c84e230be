#include "windows/main_window.h"

#include "catalogue/ansi_text.h"
#include "platform/key_codes.h"
#include "platform/list_box.h"
#include "platform/message_box.h"
#include "platform/twips.h"
#include "windows/artwork.h"
#include "windows/controls.h"
#include "windows/solve_viewer.h"
#include "windows/tab_strip.h"
#include "windows/window_commands.h"
#include "windows/window_focus.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>

namespace orvane::windows
{
namespace
{

using namespace Qt::StringLiterals;

const QString kExitQuestion = u"Do you wish to exit "_s + platform::ApplicationTitle() + u'?';
const QString kFrameCaption = platform::ApplicationTitle() + u" -=- By: Kestrow"_s;
const QString kExitCaption = QStringLiteral("Quit");

// The window takes its font before any control is made: the frame and the tab strip measure their
// captions as they take them, and so measure them in the font they are shown in, loading no other.
QWidget* MakeClientArea(QMainWindow* window, const QFont& font)
{
    window->setFont(font);
    auto* client = new QWidget(window);
    // The window has a fixed border: its client area keeps this size.
    client->setFixedSize(platform::TwipsToPixels(7515), platform::TwipsToPixels(4680));
    window->setCentralWidget(client);
    return client;
}

QLabel* MakeLogo(QWidget* parent)
{
    auto* picture = new QLabel(parent);
    NameControl(picture, "Picture1", platform::ApplicationTitle() + u" logo"_s);
    picture->setPixmap(OrvaneLogo());
    // A sunken border of two pixels around the logo, the picture box sized to fit.
    picture->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    picture->setAlignment(Qt::AlignCenter);
    platform::PlaceTwips(picture, 120, 120, 2370, 1785);
    picture->resize(picture->sizeHint());
    return picture;
}

TabStrip* MakeTabStrip(QWidget* parent)
{
    auto* tabs = new TabStrip(parent);
    NameControl(tabs, "TabStrip1", QStringLiteral("Collections"));
    for (const database::Collection& collection : database::kCollections) {
        const int tab = tabs->addTab(catalogue::FromAnsi(collection.tabCaption));
        tabs->setTabToolTip(tab, catalogue::FromAnsi(collection.tabToolTip));
    }
    platform::PlaceTwips(tabs, 120, 2040, 7335, 2535);
    return tabs;
}

platform::ListBox* MakeCatalogueList(QWidget* parent, const char* name,
                                     const QString& accessibleName, bool sorted)
{
    auto* list = new platform::ListBox(parent);
    NameControl(list->Widget(), name, accessibleName);
    list->SetSorted(sorted);
    platform::PlaceTwips(list->Widget(), 240, 2400, 7095, 2010);
    return list;
}

QAction* MakeMenuEntry(QMenu* menu, const char* name, const QString& caption)
{
    QAction* entry = menu->addAction(caption);
    entry->setObjectName(QLatin1StringView(name));
    return entry;
}

QMenu* MakeMenu(QMainWindow* window, const char* name, const QString& caption)
{
    QMenu* menu = window->menuBar()->addMenu(caption);
    NameControl(menu, name, WithoutAccessKey(caption));
    return menu;
}

} // namespace

// Controls are made in the order of their members: a container before what it holds, and the
// lists after the tab strip, so that they lie over its pane.
Form1::Form1()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      clientArea(MakeClientArea(this, platform::MapFont(QStringLiteral("MS Sans Serif"), 8.25))),
      Picture1(MakeLogo(clientArea)),
      Frame1(MakeFrame(clientArea, "Frame1", kFrameCaption, kFrameCaption, 2640, 120, 4815, 1815)),
      Command1(
          MakeButton(Frame1, "Command1", QStringLiteral("&Search for Solve"), 120, 240, 1695, 495)),
      Command2(MakeButton(Frame1, "Command2", QStringLiteral("Display &Version Info"), 120, 720,
                          1695, 495)),
      TabStrip1(MakeTabStrip(clientArea)),
      List1(MakeCatalogueList(clientArea, "List1", QStringLiteral("A to K titles"), true)),
      List2(MakeCatalogueList(clientArea, "List2", QStringLiteral("L to Z titles"), false)),
      Filemenu(MakeMenu(this, "Filemenu", QStringLiteral("&File"))),
      versioninfo(MakeMenuEntry(Filemenu, "versioninfo", QStringLiteral("Display &Version Info"))),
      noname(Filemenu->addSeparator()),
      exitds(MakeMenuEntry(Filemenu, "exitds", QStringLiteral("E&xit"))),
      options(MakeMenu(this, "options", QStringLiteral("&Options"))),
      search(MakeMenuEntry(options, "search", QStringLiteral("&Search For Title"))),
      searchtext(MakeMenuEntry(options, "searchtext", QStringLiteral("Search Solve &Text...")))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(platform::ApplicationTitle());
    setWindowIcon(OrvaneIcon());
    noname->setObjectName(QStringLiteral("noname"));
    // Fixed border: the window is as large as its menu bar and client area, no larger.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    platform::PlaceWindowTwips(this, 1485, 1770, 7515, 4680);

    // The first tab is selected: List1 is in view and a Tab stop, List2 is hidden under it.
    TabStrip1->setCurrentIndex(0);
    TabStrip1_Click(1);

    setTabOrder(TabStrip1, List1->Widget());
    setTabOrder(List1->Widget(), List2->Widget());
    setTabOrder(List2->Widget(), Command1);
    setTabOrder(Command1, Command2);

    connect(TabStrip1, &TabStrip::Click, this, &Form1::TabStrip1_Click);
    // A tab's access key takes the user to its list, as a label's takes them to its control.
    connect(TabStrip1, &TabStrip::AccessKey, this, [this](int index) {
        if (index == 1 || index == 2) {
            (index == 1 ? List1 : List2)->Widget()->setFocus(Qt::ShortcutFocusReason);
        }
    });
    for (const database::Collection& collection : database::kCollections) {
        const database::CollectionId id = collection.id;
        platform::ListBox* const list = CatalogueList(id);
        list->OnDblClick([this, id] { OpenSelectedTitle(id); });
        // Enter opens the selected title as a double-click does.
        list->OnKeyPress([this, id](int code) {
            if (code == platform::kKeyEnter) {
                OpenSelectedTitle(id);
            }
        });
    }
    connect(Command1, &QPushButton::clicked, this, [] { OpenTitleSearch(); });
    connect(search, &QAction::triggered, this, [] { OpenTitleSearch(); });
    connect(searchtext, &QAction::triggered, this, [] { OpenSolveTextSearch(); });
    connect(Command2, &QPushButton::clicked, this, [] { ShowVersionInfo(); });
    connect(versioninfo, &QAction::triggered, this, [] { ShowVersionInfo(); });
    connect(exitds, &QAction::triggered, this, &Form1::ConfirmExit);

    TabStrip1->setFocus();
    FitCaptions(this);
}

Form1::~Form1() = default;

platform::ListBox* Form1::CatalogueList(database::CollectionId collection) const
{
    return collection == database::CollectionId::AtoK ? List1 : List2;
}

void Form1::ConfirmExit()
{
    if (platform::MsgBox(kExitQuestion, platform::kButtonsYesNo, kExitCaption) ==
        platform::kAnswerYes) {
        platform::EndProgram(0);
    }
}

void Form1::closeEvent(QCloseEvent* event)
{
    ConfirmExit();
    event->ignore();
}

void Form1::TabStrip1_Click(int index)
{
    // A hidden list is no Tab stop: Tab goes from the tab strip to the list in view.
    platform::ListBox* shown = nullptr;
    platform::ListBox* hidden = nullptr;
    if (index == 1) {
        shown = List1;
        hidden = List2;
    } else if (index == 2) {
        shown = List2;
        hidden = List1;
    } else {
        return;
    }
    shown->Widget()->setVisible(true);
    shown->Widget()->setFocusPolicy(Qt::StrongFocus);
    // The list in view takes the focus from the one it replaces, before that one hides and the
    // focus would move on to the next control (the search button).
    if (hidden->Widget()->hasFocus()) {
        shown->Widget()->setFocus(Qt::OtherFocusReason);
    }
    hidden->Widget()->setVisible(false);
    hidden->Widget()->setFocusPolicy(Qt::ClickFocus);
}

void Form1::OpenSelectedTitle(database::CollectionId collection)
{
    OpenTitle(CatalogueList(collection)->Text(), collection);
}

// The tie is read by the window manager when the window is shown, so it is made before that. It is
// made under X alone, where window groups are.
void KeepOverMainWindow(QWidget& window)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !Form1::Exists() ||
        !Form1::Instance().isVisible() || &window == &Form1::Instance()) {
        return;
    }
    window.winId();
    QWindow* const handle = window.windowHandle();
    QWindow* const owner = Form1::Instance().windowHandle();
    if (handle != nullptr && owner != nullptr && handle->transientParent() == nullptr) {
        handle->setTransientParent(owner);
    }
}

} // namespace orvane::windows

#include "windows/title_screen.h"

#include "catalogue/title_store.h"
#include "database/collection_loader.h"
#include "database/index_record.h"
#include "platform/list_box.h"
#include "platform/logging.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/twips.h"
#include "windows/artwork.h"
#include "windows/controls.h"
#include "windows/find_dialog.h"
#include "windows/main_window.h"
#include "windows/solve_viewer.h"
#include "windows/title_search.h"
#include "windows/version_info.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <new>
#include <optional>

namespace orvane::windows
{
namespace
{

QFont TitleFont(double points, bool bold, bool italic)
{
    return platform::MapFont(QStringLiteral("Times New Roman"), points, bold, italic);
}

QFrame* MakeBorder(QWidget* parent)
{
    auto* border = new QFrame(parent);
    NameControl(border, "Shape2", QStringLiteral("Border"));
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setLineWidth(1);
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
    platform::PlaceTwips(border, 0, 0, 6735, 5175);
    return border;
}

QLabel* MakeTitleLabel(QWidget* parent, const char* name, const QString& caption, int top,
                       int height, const QFont& font)
{
    QLabel* label = MakeLabel(parent, name, caption, 120, top, 6495, height);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(colours);
    return label;
}

// Fills the main window's catalogues and this window's bars while the index files are read.
class CatalogueFiller final : public database::CatalogueSink
{
public:
    CatalogueFiller(Form1& catalogue, QProgressBar* bar1, QProgressBar* bar2)
        : catalogue_(catalogue), bars_{ProgressPainter(bar1), ProgressPainter(bar2)}
    {
    }

    // Each collection's titles go to a store of their own, which no window touches until the
    // load is over: the two index files can be read at once.
    bool TakesCollectionsAtOnce() const override { return true; }

    void ExpectIndexBytes(database::CollectionId collection, std::uint64_t indexBytes) override
    {
        // Every line holds its title from a fixed column on, so the titles hold less than the
        // index and there are no more of them than lines that long.
        constexpr std::uint64_t kShortestTitledLine = database::index_columns::kTitleStart + 1;
        titles_[database::CollectionIndex(collection)].store.ReserveRoom(
            indexBytes / kShortestTitledLine, indexBytes);
    }

    void AddTitle(database::CollectionId collection, std::string_view title) override
    {
        titles_[database::CollectionIndex(collection)].store.AppendAnsi(title);
    }

    void SetProgress(database::CollectionId collection, float value) override
    {
        bars_[database::CollectionIndex(collection)].SetValue(value);
    }

    void ReadFailed(database::CollectionId collection, std::string_view why) override
    {
        qCDebug(platform::LoadingLog).noquote()
            << "the titles of collection" << static_cast<int>(collection)
            << "could not all be read:" << QString::fromStdString(std::string(why));
    }

    // Once the load is over: each bar takes its last value and each list its collection's titles.
    void FillLists()
    {
        for (ProgressPainter& bar : bars_) {
            bar.Finish();
        }
        for (const database::Collection& collection : database::kCollections) {
            catalogue_.CatalogueList(collection.id)
                ->TakeAnsiItems(std::move(titles_[database::CollectionIndex(collection.id)].store));
        }
    }

    // Lets go of the titles read.
    void Drop()
    {
        for (Titles& titles : titles_) {
            titles.store.Clear();
        }
    }

private:
    // A collection's titles, on cache lines of their own: the two stores are filled on two
    // threads at once, and each writes its own counts at every title.
    struct alignas(64) Titles {
        catalogue::TitleStore store;
    };

    Form1& catalogue_;
    // By collection (CollectionIndex): ProgressBar3 reads the A to K index, ProgressBar4 the L to
    // Z one.
    std::array<Titles, 2> titles_;
    std::array<ProgressPainter, 2> bars_;
};

// Ends the program when an index file cannot be read to its end.
constexpr int kIndexReadFailedStatus = 1;

// "Error! Couldn't read the titles of db\ibm_a-k.map!", then CR LF CR LF, then the advice.
QString IndexReadFailedMessage(database::CollectionId collection)
{
    QString path = QString::fromLatin1(database::CollectionFor(collection).indexPath);
    path.replace(u'/', u'\\');
    return QStringLiteral("Error! Couldn't read the titles of ") + path +
           QStringLiteral("!\r\n\r\nPlease check the disk and try again!");
}

// Shown when the titles do not fit in memory.
QString OutOfMemoryMessage()
{
    return QStringLiteral("Error! Not enough memory to read the titles!\r\n\r\nPlease close "
                          "other programs and try again!");
}

} // namespace

// Controls are made in the order of their members: a container before what it holds.
Form4::Form4()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), Shape2(MakeBorder(this)),
      Label1(MakeTitleLabel(this, "Label1", QStringLiteral("Kestrow"), 120, 615,
                            TitleFont(27.75, true, true))),
      Label2(MakeTitleLabel(this, "Label2", QStringLiteral("Presents"), 840, 615,
                            TitleFont(26.25, false, false))),
      Label3(MakeTitleLabel(this, "Label3", platform::ApplicationTitle(), 1560, 855,
                            TitleFont(36, true, true))),
      Label8(MakeLabel(this, "Label8", QStringLiteral("- Spring Edition"), 4920, 2280, 1455, 255)),
      Frame1(MakeFrame(this, "Frame1", QString(), QStringLiteral("Start"), 120, 2520, 6495, 2535)),
      Frame2(
          MakeFrame(Frame1, "Frame2", QString(), QStringLiteral("Status"), 120, 240, 1815, 1455)),
      Label11(MakeLabel(Frame2, "Label11", QStringLiteral("Initializing Database 1"), 120, 240,
                        1575, 255)),
      ProgressBar3(MakeProgressBar(Frame2, "ProgressBar3",
                                   QStringLiteral("Initializing Database 1"), 240, 480, 1455, 255)),
      Label12(MakeLabel(Frame2, "Label12", QStringLiteral("Initializing Database 2"), 120, 840,
                        1575, 255)),
      ProgressBar4(MakeProgressBar(
          Frame2, "ProgressBar4", QStringLiteral("Initializing Database 2"), 240, 1080, 1455, 255)),
      Command2(
          MakeButton(Frame1, "Command2", QStringLiteral("&Enter Orvane"), 120, 2040, 1815, 375))
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(platform::ApplicationTitle());
    setWindowIcon(OrvaneIcon());
    const QFont normal = platform::MapFont(QStringLiteral("MS Sans Serif"), 8.25);
    setFont(normal);
    // No border: the window is its client area.
    platform::PlaceWindowTwips(this, 1710, 1680, 6765, 5190);
    setFixedSize(size());

    Label8->setFont(platform::MapFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    // Frame1 has a font of its own, but no caption to show it; what it holds keeps the window's.
    Frame1->setFont(platform::MapFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    Frame2->setFont(normal);
    // A frame measures its caption as it takes it: given once the frame has its font, the caption
    // loads no font that is not shown.
    Frame2->setTitle(QStringLiteral("Status:"));
    Command2->setFont(normal);

    connect(Command2, &QPushButton::clicked, this, &Form4::Command2_Click);
    Command2->setFocus();
    FitCaptions(this);
}

Form4::~Form4() = default;

void Form4::closeEvent(QCloseEvent* event)
{
    event->accept();
    Unload();
    if (!Form1::Exists() && !Form2::Exists() && !Form3::Exists() && !Form5::Exists() &&
        !Form8::Exists()) {
        platform::EndProgram(0);
    }
}

void Form4::Command2_Click()
{
    // The main window comes into being here, hidden, as the catalogues are filled; the handler
    // does not return before it is shown, so the button cannot be pressed twice.
    Form1& main = Form1::Instance();
    CatalogueFiller filler(main, ProgressBar3, ProgressBar4);
    std::optional<database::CollectionId> failed;
    try {
        failed = database::LoadCollections(filler);
    } catch (const std::bad_alloc&) {
        // The catalogues take more memory than the system gives (an index of millions of short
        // lines under a memory limit): what they hold goes first, so the message can be shown,
        // and the program ends as for an index it cannot read.
        filler.Drop();
        Form1::Unload();
        qCDebug(platform::LoadingLog) << "the titles did not fit in the memory the system gives";
        platform::MsgBox(OutOfMemoryMessage(), platform::kButtonsOk);
        platform::EndProgram(kIndexReadFailedStatus);
        return;
    }
    if (failed) {
        // Part of the titles could not be read: the program ends rather than offer a catalogue
        // with titles missing as the whole.
        platform::MsgBox(IndexReadFailedMessage(*failed), platform::kButtonsOk);
        platform::EndProgram(kIndexReadFailedStatus);
        return;
    }
    filler.FillLists();
    // The room each catalogue took up front and did not fill goes back before the first one is
    // sorted, which takes room of its own.
    for (const database::Collection& collection : database::kCollections) {
        main.CatalogueList(collection.id)->GiveBackUnusedRoom();
    }

    Unload();
    main.setEnabled(true);
    main.show();
    main.activateWindow();
}

} // namespace orvane::windows

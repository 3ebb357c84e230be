#include "window_bench.h"

#include "database/collections.h"
#include "platform/list_box.h"
#include "platform/single_instance.h"
#include "windows/find_dialog.h"
#include "windows/main_window.h"
#include "windows/solve_viewer.h"
#include "windows/startup.h"
#include "windows/title_screen.h"
#include "windows/title_search.h"
#include "windows/version_info.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace orvane::bench
{
namespace
{

// Long enough for any paint the benchmarks wait for, short enough that a window that never paints
// ends the benchmark with an error instead of a hang.
constexpr int kPaintDeadlineMilliseconds = 10'000;

// Upper case letters of Windows-1252 that are not ASCII, with their lower case partners.
constexpr std::array<std::pair<unsigned char, unsigned char>, 4> kHighPairs{{
    {0x8A, 0x9A}, // S caron
    {0x8C, 0x9C}, // OE
    {0x8E, 0x9E}, // Z caron
    {0x9F, 0xFF}, // Y diaeresis
}};

constexpr std::array<unsigned char, 256> FoldTable()
{
    std::array<unsigned char, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const bool upper =
            (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
        table[static_cast<std::size_t>(byte)] =
            static_cast<unsigned char>(upper ? byte + 32 : byte);
    }
    for (const auto& [upper, lower] : kHighPairs) {
        table[upper] = lower;
    }
    return table;
}

} // namespace

std::filesystem::path SampleDatabase()
{
    return ORVANE_SAMPLE_ROOT;
}

WorkingDirectory::WorkingDirectory(const std::filesystem::path& root)
    : previous_(QDir::currentPath())
{
    QDir::setCurrent(QString::fromStdString(root.string()));
}

WorkingDirectory::~WorkingDirectory()
{
    QDir::setCurrent(previous_);
}

void UnloadWindows()
{
    platform::UnloadAllWindows();
    QApplication::processEvents();
    malloc_trim(0);
}

PaintWatcher::PaintWatcher(QWidget* widget) : widget_(widget)
{
    widget_->installEventFilter(this);
}

PaintWatcher::~PaintWatcher()
{
    if (!widget_.isNull()) {
        widget_->removeEventFilter(this);
    }
}

bool PaintWatcher::WaitForPaint()
{
    const QDeadlineTimer deadline(kPaintDeadlineMilliseconds);
    while (paints_ == waited_ && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents);
    }
    if (paints_ == waited_) {
        return false;
    }
    QApplication::processEvents(QEventLoop::AllEvents);
    waited_ = paints_;
    return true;
}

bool PaintWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_ && event->type() == QEvent::Paint) {
        ++paints_;
    }
    return QObject::eventFilter(watched, event);
}

bool ShowTitleScreen()
{
    // Without the database the program would say so in a message box and wait for an answer.
    if (!database::CheckDatabaseFiles() || !windows::StartUp()) {
        return false;
    }
    windows::Form4& titleScreen = windows::Form4::Instance();
    PaintWatcher painted(&titleScreen);
    return painted.WaitForPaint();
}

bool EnterMainWindow()
{
    if (!windows::Form4::Exists()) {
        return false;
    }
    // The main window comes into being inside the handler and is painted once control is back in
    // the event loop, after the catalogue has been sorted.
    windows::Form4::Instance().Command2->click();
    if (!windows::Form1::Exists()) {
        return false;
    }
    PaintWatcher painted(windows::Form1::Instance().List1->viewport());
    return painted.WaitForPaint();
}

void PlainCatalogues::AddTitle(database::CollectionId collection, std::string_view title)
{
    titles[collection == database::CollectionId::AtoK ? 0 : 1].emplace_back(title);
}

void PlainCatalogues::SetProgress(database::CollectionId collection, float value)
{
    benchmark::DoNotOptimize(collection);
    benchmark::DoNotOptimize(value);
}

void PlainCatalogues::SortFirst()
{
    std::stable_sort(titles[0].begin(), titles[0].end(),
                     [](const std::string& a, const std::string& b) {
                         return std::lexicographical_compare(
                             a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                                 return FoldByte(static_cast<unsigned char>(x)) <
                                        FoldByte(static_cast<unsigned char>(y));
                             });
                     });
}

constexpr std::array<unsigned char, 256> kFoldedBytes = FoldTable();

} // namespace orvane::bench

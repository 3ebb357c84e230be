// The program as its user starts it, ended as soon as it has shown what is measured, so that a
// benchmark can time it as a whole process (start-up, libraries, fonts, windows) and read its
// peak memory:
//
//   bench_startup_driver title-screen   ends once the title screen is painted
//   bench_startup_driver enter          then presses Enter and ends once the main window's first
//                                       list is painted
//   bench_startup_driver down           then gives that list the focus on its first row, presses
//                                       Down 200 times, each move painted, and ends
//   bench_startup_driver search-text T  then opens Search Solve Text, searches for T and ends once
//                                       its outcome is painted
//
// Before it ends it writes on its output the milliseconds from the press to that paint (for
// `down`, those of the 200 moves; for `search-text`, from Enter in the search window; 0 without a
// press) and the most memory it has held at once, resident, in megabytes (MiB); `search-text`
// adds the longest time in milliseconds the event loop went without handling its events. It reports
// its peak itself: the figure the system keeps for a child started by posix_spawn counts the memory
// of the program that started it as well.
//
// It runs the program's own start-up (RunProgram) from the current directory, which holds db/.

#include "platform/list_box.h"
#include "process_peak.h"
#include "windows/history_combo.h"
#include "windows/main_window.h"
#include "windows/solve_text_search.h"
#include "windows/startup.h"
#include "windows/title_screen.h"
#include "windows/window_commands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace
{

using Clock = std::chrono::steady_clock;

// Ends the process at once, as the measurement is over: what tearing down the windows costs is
// no part of it.
[[noreturn]] void EndNow(double milliseconds)
{
    std::printf("%.6f %.3f\n", milliseconds, orvane::bench::OwnPeakMegabytes());
    std::fflush(stdout);
    std::_Exit(0);
}

// Gives the first list the focus on its first row, then moves down it by keys as a user does,
// each move painted, and times the moves. A screen reader, when one listens, is told of each.
[[noreturn]] void MoveDown()
{
    constexpr int kMoves = 200;
    orvane::platform::ListBox& list = *orvane::windows::Form1::Instance().List1;
    QWidget* const view = list.Widget();
    view->activateWindow();
    view->setFocus();
    list.SetListIndex(0);
    QCoreApplication::processEvents();
    const Clock::time_point start = Clock::now();
    for (int move = 0; move < kMoves; ++move) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &release);
        view->repaint();
        QCoreApplication::processEvents();
    }
    if (list.ListIndex() != kMoves) {
        std::_Exit(3);
    }
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    EndNow(took.count());
}

// Searches the text of every solve as a user does, from the main window's menu, and times it from
// Enter to the outcome painted in the status line, watching the event loop meanwhile.
void SearchText(const QString& text)
{
    using orvane::windows::Form6;
    orvane::windows::OpenSolveTextSearch();
    Form6& search = Form6::Instance();
    search.Combo1->SetText(text);
    QCoreApplication::processEvents();
    auto* stalls = new QTimer(&search);
    auto lastTick = std::make_shared<Clock::time_point>(Clock::now());
    auto longest = std::make_shared<double>(0);
    stalls->setInterval(1);
    QObject::connect(stalls, &QTimer::timeout, [lastTick, longest] {
        const Clock::time_point now = Clock::now();
        *longest =
            std::max(*longest, std::chrono::duration<double, std::milli>(now - *lastTick).count());
        *lastTick = now;
    });
    const Clock::time_point start = Clock::now();
    stalls->start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(search.Combo1, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(search.Combo1, &release);
    while (search.Searching()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    search.Label1->repaint();
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    std::printf("%.6f %.3f %.3f\n", took.count(), orvane::bench::OwnPeakMegabytes(), *longest);
    std::fflush(stdout);
    std::_Exit(0);
}

enum class Mode { TitleScreen, Enter, Down, SearchText };

class Driver final : public QObject
{
public:
    Driver(Mode mode, QString text) : mode_(mode), text_(std::move(text)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        if (!pressed_ && watched == titleScreen()) {
            // What the paint leaves pending runs first; then the next step.
            QTimer::singleShot(0, this,
                               [this] { mode_ == Mode::TitleScreen ? EndNow(0) : Press(); });
        } else if (pressed_ && !shown_ && watched == list_) {
            // Once: the moves of `down` paint the list again.
            shown_ = true;
            QTimer::singleShot(0, this, [this] {
                if (mode_ == Mode::Down) {
                    MoveDown();
                }
                if (mode_ == Mode::SearchText) {
                    SearchText(text_);
                }
                const std::chrono::duration<double, std::milli> took = Clock::now() - pressedAt_;
                EndNow(took.count());
            });
        }
        return false;
    }

private:
    QObject* titleScreen() const
    {
        return orvane::windows::Form4::Exists() ? &orvane::windows::Form4::Instance() : nullptr;
    }

    void Press()
    {
        if (pressed_) {
            return;
        }
        pressed_ = true;
        pressedAt_ = Clock::now();
        orvane::windows::Form4::Instance().Command2->click();
        if (!orvane::windows::Form1::Exists()) {
            std::_Exit(1);
        }
        list_ = orvane::windows::Form1::Instance().List1->viewport();
    }

    Mode mode_;
    QString text_;
    bool pressed_ = false;
    bool shown_ = false;
    Clock::time_point pressedAt_;
    QPointer<QObject> list_;
};

} // namespace

int main(int argc, char** argv)
{
    Mode mode = Mode::TitleScreen;
    if (argc > 1 && std::strcmp(argv[1], "enter") == 0) {
        mode = Mode::Enter;
    } else if (argc > 1 && std::strcmp(argv[1], "down") == 0) {
        mode = Mode::Down;
    } else if (argc > 2 && std::strcmp(argv[1], "search-text") == 0) {
        mode = Mode::SearchText;
    }
    int appArgc = 1;
    QApplication application(appArgc, argv);
    Driver driver(mode, mode == Mode::SearchText ? QString::fromLocal8Bit(argv[2]) : QString());
    application.installEventFilter(&driver);
    // The title screen that is never painted (no display) ends the run with a failure.
    QTimer::singleShot(30'000, [] { std::_Exit(2); });
    orvane::windows::RunProgram(application);
    return 1;
}

// The program as its user starts it, ended as soon as it has shown what is measured, so that a
// benchmark can time it as a whole process (start-up, libraries, fonts, windows) and read its
// peak memory:
//
//   bench_startup_driver title-screen   ends once the title screen is painted
//   bench_startup_driver enter          then presses Enter and ends once the main window's first
//                                       list is painted
//
// Before it ends it writes on its output the milliseconds from the press to that paint (0 without
// one) and the most memory it has held at once, resident, in megabytes (MiB). It reports its
// peak itself: the figure the system keeps for a child started by posix_spawn counts the memory
// of the program that started it as well.
//
// It runs the program's own start-up (RunProgram) from the current directory, which holds db/.

#include "platform/list_box.h"
#include "process_peak.h"
#include "windows/main_window.h"
#include "windows/startup.h"
#include "windows/title_screen.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

using Clock = std::chrono::steady_clock;

// Ends the process at once, as the measurement is over: what tearing down the windows costs is
// no part of it.
void EndNow(double milliseconds)
{
    std::printf("%.6f %.3f\n", milliseconds, orvane::bench::OwnPeakMegabytes());
    std::fflush(stdout);
    std::_Exit(0);
}

class Driver final : public QObject
{
public:
    explicit Driver(bool enter) : enter_(enter) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        if (!pressed_ && watched == titleScreen()) {
            // What the paint leaves pending runs first; then the next step.
            QTimer::singleShot(0, this, [this] { enter_ ? Press() : EndNow(0); });
        } else if (pressed_ && watched == list_) {
            QTimer::singleShot(0, this, [this] {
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

    bool enter_;
    bool pressed_ = false;
    Clock::time_point pressedAt_;
    QPointer<QObject> list_;
};

} // namespace

int main(int argc, char** argv)
{
    const bool enter = argc > 1 && std::strcmp(argv[1], "enter") == 0;
    int appArgc = 1;
    QApplication application(appArgc, argv);
    Driver driver(enter);
    application.installEventFilter(&driver);
    // The title screen that is never painted (no display) ends the run with a failure.
    QTimer::singleShot(30'000, [] { std::_Exit(2); });
    orvane::windows::RunProgram(application);
    return 1;
}

// The least a Qt Widgets program does to show a window: the application object and one window
// with a line of text, ended as soon as it is painted. The baseline for the program's start-up.
// Before it ends it writes on its output 0 and its peak memory, as bench_startup_driver does.

#include "process_peak.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace
{

class EndOnPaint final : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QTimer::singleShot(0, [] {
                std::printf("0 %.3f\n", orvane::bench::OwnPeakMegabytes());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Orvane '97"));
    EndOnPaint end;
    window.installEventFilter(&end);
    window.show();
    QTimer::singleShot(30'000, [] { std::_Exit(2); });
    return application.exec();
}

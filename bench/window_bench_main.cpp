// The window benchmarks: the program's real windows on the offscreen platform (unless another
// platform is asked for), over the sample database and the generated ones.

#include "window_bench.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <benchmark/benchmark.h>

namespace orvane::bench
{
void RegisterCatalogueBenchmarks();
void RegisterTitleSearchBenchmarks();
void RegisterSolveTextSearchBenchmarks();
void RegisterSolveViewerBenchmarks();
void RegisterStartupBenchmarks();
void RegisterListReaderBenchmarks();
} // namespace orvane::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QApplication application(argc, argv);
    // The look the program takes, unless another style is asked for: the cost of painting a
    // window depends on it.
    if (!application.arguments().contains(QStringLiteral("-style")) &&
        qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE")) {
        if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
            QApplication::setStyle(classic);
        }
    }
    QApplication::setQuitOnLastWindowClosed(false);
    // In the order a user meets them: the catalogue first, while the process holds nothing else,
    // so that its peak memory is its own.
    orvane::bench::RegisterCatalogueBenchmarks();
    orvane::bench::RegisterTitleSearchBenchmarks();
    orvane::bench::RegisterSolveTextSearchBenchmarks();
    orvane::bench::RegisterSolveViewerBenchmarks();
    // Programs of their own, started by this one.
    orvane::bench::RegisterStartupBenchmarks();
    orvane::bench::RegisterListReaderBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    orvane::bench::UnloadWindows();
    benchmark::Shutdown();
    return 0;
}

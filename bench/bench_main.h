#pragma once

// What the benchmarks' own main() functions share.

#include <QQuickWindow>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace stelo::bench {

// Before the application object: benchmarks that show windows draw with Mesa's software OpenGL on
// an X server (Xvfb), as the UI tests do.
inline void useWindowedOpenGl() {
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

// Runs the benchmarks the command line names; 1 for an argument it does not know.
inline int runBenchmarks(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace stelo::bench

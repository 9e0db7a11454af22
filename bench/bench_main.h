#pragma once

// What the main() functions of the benchmarks that show windows share.

#include "run_benchmarks.h"
#include "ui/shell/scene_graph_setup.h"

#include <QtGlobal>

namespace stelo::bench {

// Before the application object: benchmarks that show windows draw with Mesa's software OpenGL on
// an X server (Xvfb), as the UI tests do.
inline void useWindowedOpenGl() {
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    useSceneGraphSettings();
}

} // namespace stelo::bench

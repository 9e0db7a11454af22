// Test entry point: a Qt application on the offscreen platform, so that coroutines, timers,
// networking and QML all have the event loop they need, with the UI thread named as in the app.

#include "dimension/dimension.h"
#include "support/crash_backtrace.h"
#include "support/fixed_animation_step.h"
#include "support/leak_check.h"
#include "support/no_session_bus.h"
#include "support/temp_prefix.h"
#include "ui/shell/scene_graph_setup.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char **argv) {
    stelo::test::installCrashBacktrace();
    stelo::test::useNoSessionBus();
    // Offscreen unless the test asks for a real display (rendering tests under Xvfb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Nothing a test does may touch the real user's files: every test starts in a fresh prefix.
    stelo::test::TempPrefix::installProcessDefault();
    stelo::test::useFixedAnimationStep();
    stelo::useSceneGraphSettings();
    QApplication app(argc, argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    std::setlocale(LC_NUMERIC, "C");
    // As in the application, the variant is fixed before anything else runs.
    stelo::Dimension::getInstance().initDimension();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    stelo::test::checkLeaksBeforeTheApplicationEnds();
    return result;
}

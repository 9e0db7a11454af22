// The host: creates the application object, makes sure it is the only instance on its data
// folder, then creates the QML engine and hands over to the start-up sequence.

#include "dimension/dimension.h"
#include "manager/database/database_manager.h"
#include "ui/bridge/window_actions.h"
#include "ui/shell/app_main.h"
#include "ui/shell/first_frame_probe.h"
#include "ui/shell/scene_graph_setup.h"
#include "utils/async/compute.h"
#include "utils/async/run_detached.h"
#include "utils/instance/quit_signals.h"
#include "utils/instance/single_instance.h"
#include "utils/log/fe_log.h"
#include "utils/log/torrin_log_output.h"
#include "utils/windows/windows_utils.h"

#include <QApplication>
#include <QQmlEngine>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>

Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace {

// How long the end waits for the database's close: long enough for the writes already started and
// the checkpoint, short enough for a logout, which kills what has not ended after a while.
constexpr std::chrono::seconds kDatabaseCloseWait{10};
// How long it then waits for the worker threads still running (a scan, a hash, a copy).
constexpr std::chrono::seconds kWorkersWait{5};

// What the process runs once it knows it is the only instance; the engine goes before the
// application object.
struct Running {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<stelo::AppMain> appMain;

    // Once the event loop has ended: the window and the managers' users go first, so that the
    // writes they start are queued before the database's close, which then waits for them (and
    // for an open still under way when the quit came). False when the database's thread or a
    // worker still works: the process must not destroy its statics under it.
    bool end() {
        if (!appMain) {
            return true;
        }
        appMain.reset();
        engine.reset();
        const bool closed = stelo::DatabaseManager::getInstance().close(kDatabaseCloseWait);
        return stelo::waitForWorkers(kWorkersWait) && closed;
    }
};

// A later start only asks the running instance for its window and ends: it never reaches the
// preferences, the database or a game folder, and its lines stay on the console.
QCoro::Task<> startOnce(stelo::SingleInstance *instance, Running *running) {
    const stelo::InstanceClaim claim = co_await instance->claim();
    if (claim != stelo::InstanceClaim::first) {
        // Queued: the claim may end before the event loop runs, and an exit then would be lost.
        const int code = claim == stelo::InstanceClaim::handedOver ? 0 : 1;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
        co_return;
    }
    // The folder is this process's now: the lines printed so far reach their file too.
    stelo::TorrinLogOutput::openFiles();
    stelo::log.flush();
    stelo::WindowsUtils::logPrefixWarnings();
    running->engine = std::make_unique<QQmlEngine>();
    running->appMain = std::make_unique<stelo::AppMain>(running->engine.get());
    stelo::AppMain *appMain = running->appMain.get();
    // The tray's "open" and a later start bring the window back the same way.
    QObject::connect(instance, &stelo::SingleInstance::showRequested, appMain,
                     [appMain] { stelo::WindowActions::restore(appMain->window()); });
    if (qEnvironmentVariableIsSet("STELO_EXIT_ON_FIRST_FRAME")) {
        QObject::connect(appMain, &stelo::AppMain::windowReady, &stelo::exitOnFirstFrame);
    }
    stelo::runDetached(appMain->run(), QStringLiteral("main"));
}

} // namespace

int main(int argc, char *argv[]) {
    Running running;
    stelo::useSceneGraphSettings();
    QApplication app(argc, argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    // The video player library needs the C numeric locale.
    std::setlocale(LC_NUMERIC, "C");

    // Nothing is written into the data folder before this process knows the folder is its own.
    stelo::TorrinLogOutput::shutFiles();
    // The build's variant names the log folder, so it is fixed before anything logs.
    stelo::Dimension::getInstance().initDimension();
    // A logout, Ctrl+C or a closed terminal quits as the tray's Quit does; kept until the end, so
    // that a second signal does not cut the database's close short.
    const stelo::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &stelo::QuitSignals::received, &app,
                     [] { stelo::WindowActions::exitApplication(); });
    stelo::SingleInstance instance(stelo::WindowsUtils::getApplicationSupportDir());
    stelo::runDetached(startOnce(&instance, &running), QStringLiteral("main"));
    const int code = app.exec();
    // The application quits: a later start waits for the lock while `running` ends.
    instance.stopListening();
    if (!running.end()) {
        // What is written is flushed; what still runs ends with the process, before any static
        // is destroyed under it.
        stelo::log.w("main", "threads still working at the end; ending without the static clean-up");
        stelo::log.flush();
        std::_Exit(code);
    }
    return code;
}

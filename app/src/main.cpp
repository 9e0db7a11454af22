// The host: creates the application object and the QML engine, then hands over to the start-up
// sequence.

#include "dimension/dimension.h"
#include "ui/shell/app_main.h"
#include "ui/shell/first_frame_probe.h"
#include "ui/shell/scene_graph_setup.h"
#include "utils/async/run_detached.h"

#include <QApplication>
#include <QQmlEngine>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(SteloPlugin)

int main(int argc, char *argv[]) {
    stelo::useSceneGraphSettings();
    QApplication app(argc, argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    // The video player library needs the C numeric locale.
    std::setlocale(LC_NUMERIC, "C");

    // The build's variant names the log folder, so it is fixed before anything logs.
    stelo::Dimension::getInstance().initDimension();
    QQmlEngine engine;
    stelo::AppMain appMain(&engine);
    if (qEnvironmentVariableIsSet("STELO_EXIT_ON_FIRST_FRAME")) {
        QObject::connect(&appMain, &stelo::AppMain::windowReady, &stelo::exitOnFirstFrame);
    }
    stelo::runDetached(appMain.run(), QStringLiteral("main"));
    return app.exec();
}

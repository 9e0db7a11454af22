#include "dimension/dimension.h"
#include "engine_bridge/host_runner.h"
#include "flavors/f.h"
#include "manager/environment/environment.h"
#include "manager/init/init_mgr.h"
#include "manager/locale/language_region_repo.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace {

QCoro::Task<> startUp(QQmlApplicationEngine *engine)
{
    using namespace stelo;
    runDetached(InitMgr::getInstance().init(), QStringLiteral("init"));
    co_await Environment::getInstance().waitForDataReady();
    co_await LanguageRegionRepo::getInstance().waitForDataReady();
    engine->rootContext()->setContextProperty(QStringLiteral("windowTitle"), F::selfWindowTitle());
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Stelo/src/ui/shell/AppWindow.qml")));
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication app(argc, argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    // The video player library needs the C numeric locale.
    std::setlocale(LC_NUMERIC, "C");

    stelo::Dimension::getInstance().initDimension();
    // The executable is the host runner: the native plugins beside it register before start-up.
    const stelo::HostRunner hostRunner(QCoreApplication::applicationDirPath());

    QQmlApplicationEngine engine;
    stelo::runDetached(startUp(&engine), QStringLiteral("main"));
    return app.exec();
}

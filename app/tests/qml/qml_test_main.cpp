// The QML tests: Qt Quick Test over the tst_*.qml files of this folder, in a real window (xcb
// under Xvfb, OpenGL through Mesa), against a throw-away prefix with an open preferences store.

#include "dimension/dimension.h"
#include "qml_test_support.h"
#include "support/await.h"
#include "support/crash_backtrace.h"
#include "support/fixed_animation_step.h"
#include "support/leak_check.h"
#include "support/no_session_bus.h"
#include "support/temp_prefix.h"
#include "support/ui/fake_tray.h"
#include "support/ui/library_fixture.h"
#include "support/ui/video_library_support.h"
#include "ui/ota/ota_center.h"
#include "ui/shell/engine_services.h"
#include "ui/shell/scene_graph_setup.h"
#include "ui/tray/tray_icon_service.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <clocale>

Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace stelo::test {

class QmlTestSetup : public QObject {
    Q_OBJECT

public:
    QmlTestSetup() {
        installCrashBacktrace();
        useNoSessionBus();
        useFixedAnimationStep();
        TempPrefix::installProcessDefault();
        useSceneGraphSettings();
        // A virtual X server has no system tray.
        TrayIconService::setInstance(&m_tray);
    }

public slots:
    void applicationAvailable() {
        QThread::currentThread()->setObjectName(QStringLiteral("main"));
        std::setlocale(LC_NUMERIC, "C");
        Dimension::getInstance().initDimension();
        test::await(SpUtil::getInstance().init());
        // The pages are drawn for a user who has accepted the agreement, so their pictures may
        // come from the network; a test of the dialog stores otherwise first.
        test::await(SpUtil::getInstance().setBool(SpKeys::agreementAccepted(), true));
        // The update manager takes its edition's modules once, when first made: here under the
        // default edition, before a test switches to the lite one.
        OtaCenter::instance();
    }

    void qmlEngineAvailable(QQmlEngine *engine) {
        EngineServices::install(engine);
        qmlRegisterType<TestViewModel>("SteloTest", 1, 0, "TestViewModel");
        engine->rootContext()->setContextProperty(QStringLiteral("TestSupport"), new QmlTestSupport(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("LibraryFixture"),
                                                  new LibraryFixture(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("VideoLibrary"),
                                                  new VideoLibrarySupport(engine));
    }

    // After the last test, while the application object still lives.
    void cleanupTestCase() { checkLeaksBeforeTheApplicationEnds(); }

private:
    FakeTray m_tray;
};

} // namespace stelo::test

QUICK_TEST_MAIN_WITH_SETUP(stelo_qml, stelo::test::QmlTestSetup)

#include "qml_test_main.moc"

// The demo's update of the depth module, under real Wine, as the README tells it: the demo
// backend starts over its demo prefix, Wine sets the prefix up, the backend starts again over it,
// and the user downloads and installs the update from the update centre. The installer is the
// demo backend's own, run by the application under the prefix's Wine; the row then shows the
// version the installer left where the application reads the module's installed version.

#include "demo_prefix.h"
#include "dev_backend.h"

#include "dimension/dimension.h"
#include "manager/base/base_async_mgr.h"
#include "manager/ota/ota_leftovers.h"
#include "manager/ota/stelo_ota.h"
#include "ui/ota/ota_center.h"
#include "utils/download/file_download_service.h"
#include "utils/sp/sp_util.h"

#include "business/client_stack.h"
#include "support/await.h"
#include "support/eventually.h"
#include "support/qml_warnings.h"
#include "support/screenshot.h"
#include "support/temp_log_folder.h"
#include "support/ui/qml_window.h"
#include "wine/wine_prefix.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace stelo {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::eventually;

const int kDepthModule = wireValue(ModuleType::nerinDepth3d);

class AlwaysReady : public BaseAsyncMgr {
protected:
    QCoro::Task<> initInternal() override { co_return; }
};

class OtaInstallWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wine.available()) {
            GTEST_SKIP() << test::WinePrefix::skipReason();
        }
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        // Wine's processes are the machine's own.
        QDir().mkpath(prefix.sysroot());
        QFile::link(QStringLiteral("/proc"), prefix.sysroot() + QStringLiteral("/proc"));
    }

    void TearDown() override {
        EXPECT_EQ(qmlWarnings.warnings(), QStringList());
        window.reset();
        engine.reset();
        OtaCenter::instance().setManager(nullptr);
        ota.reset();
        Dimension::getInstance().initDimension();
    }

    // The update manager of the application, on the demo backend and the real download service,
    // with the application's own waits around the installer and its ten-second install poll (a
    // shorter poll would give up sooner than Wine may take on a loaded machine).
    void startManager() {
        client.emplace(backend.origin() + QStringLiteral("/api"));
        await(store.init());
        await(business.init());
        OtaServices services = OtaServices::application();
        services.store = &store;
        services.business = &business;
        services.businessApi = [this]() -> BusinessApi & {
            return client->api;
        };
        services.bindInfo = [] {
            return QuerySupportOtaModuleReq{};
        };
        services.downloads = &downloads;
        // The test's process stands in for the application and stays.
        services.installer.exitApplication = []() -> QCoro::Task<> {
            co_return;
        };
        ota = std::make_unique<SteloOta>(services);
        ASSERT_TRUE(await(ota->init()));
        OtaCenter::instance().setManager(ota.get());
    }

    void openCentre() {
        QString error;
        window =
            test::showQmlWindow(engine,
                                "import QtQuick\nimport Stelo\nWindow { width: 960; height: 600; visible: "
                                "true; color: \"black\"\nComponent.onCompleted: Units.scale = 0.6\n"
                                "ActionBar { objectName: \"bar\"; width: parent.width }\n}",
                                QUrl(QStringLiteral("qrc:/ota_install_wine_test.qml")), {}, error);
        ASSERT_TRUE(window) << error.toStdString();
        QQuickItem *bar = test::findItemBelow(window->contentItem(), QStringLiteral("bar"));
        ASSERT_TRUE(bar);
        QMetaObject::invokeMethod(bar, "launchUpdateDialog", Q_ARG(QVariant, false));
        const auto *dialog = bar->property("otaDialog").value<QObject *>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(eventually([&] { return dialog->property("opened").toBool(); }));
    }

    QQuickItem *inDepthRow(const QString &name) const {
        return test::findShownItemBelow(
            test::findShownItemBelow(window->contentItem(), QStringLiteral("otaRow%1").arg(kDepthModule)),
            name);
    }

    QString depthRowText(const QString &name) const {
        QQuickItem *found = inDepthRow(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }

    void click(QQuickItem *target) const {
        ASSERT_TRUE(target);
        test::clickCentre(window.get(), target);
    }

    test::TempLogFolder logs;
    test::TempPrefix prefix;
    test::WinePrefix wine{prefix};
    QTextStream backendLog{stderr};
    devbackend::DevBackend backend{backendLog};
    std::optional<test::ClientStack> client;
    SpUtil store;
    AlwaysReady business;
    FileDownloadService downloads{DownloadOptions{10ms, 5s}};
    std::unique_ptr<SteloOta> ota;
    test::WarningCollector qmlWarnings;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(OtaInstallWineTest, TheDemoPrefixOutlivesARestartAndTheDepthUpdateInstallsFromTheUpdateCentre) {
    devbackend::DemoPrefix::write(prefix.root());
    ASSERT_TRUE(wine.boot()) << "wineboot could not make the prefix";
    ASSERT_TRUE(wine.waitForServerEnd());
    const QString systemReg = prefix.root() + QStringLiteral("/system.reg");
    const QByteArray wineMade = test::readFileAt(systemReg);
    ASSERT_GT(wineMade.size(), 100 * 1024) << "Wine did not set the registry up";
    // Wine took the demo's own keys over when it set the registry up.
    EXPECT_TRUE(wineMade.contains("MCU-5SB15-3D-000042"));
    // The backend's next start.
    devbackend::DemoPrefix::write(prefix.root());
    EXPECT_EQ(test::readFileAt(systemReg), wineMade);

    ASSERT_NE(backend.listen(0), 0);
    startManager();
    ASSERT_TRUE(eventually([] { return OtaCenter::instance().hasUpdate(); }));
    openCentre();
    EXPECT_TRUE(inDepthRow(QStringLiteral("otaRedDot")));
    EXPECT_EQ(depthRowText(QStringLiteral("otaChip")).right(7), QStringLiteral("2.4.1.0"));
    EXPECT_NE(depthRowText(QStringLiteral("otaVersion")), QStringLiteral("2.4.1.0"));

    click(inDepthRow(QStringLiteral("otaPlainButton")));
    const OtaItemPtr depth = ota->getOtaItem(ModuleType::nerinDepth3d);
    ASSERT_TRUE(depth);
    ASSERT_TRUE(eventually([&] { return depth->status() == OtaStatus::downloaded; }, test::kFramesWaitMs));
    ASSERT_TRUE(eventually([&] { return inDepthRow(QStringLiteral("otaProgressButton")) != nullptr; }));
    click(inDepthRow(QStringLiteral("otaProgressButton")));

    ASSERT_TRUE(eventually([&] { return depthRowText(QStringLiteral("otaVersion")) == "2.4.1.0"; }, 300000))
        << "the row shows " << depthRowText(QStringLiteral("otaVersion")).toStdString();
    ASSERT_TRUE(eventually([&] { return !depth->hasOffer() && !OtaCenter::instance().hasUpdate(); }));
    QImage screen;
    ASSERT_TRUE(eventually([&] {
        screen = window->grabWindow();
        return inDepthRow(QStringLiteral("otaRedDot")) == nullptr &&
               depthRowText(QStringLiteral("otaChip")) == QStringLiteral("Latest");
    }));
    EXPECT_TRUE(test::saveScreenshot(screen, QStringLiteral("wine_update_installed")));
    // The version is drawn: white text pixels inside its item on the screenshot.
    QQuickItem *version = inDepthRow(QStringLiteral("otaVersion"));
    ASSERT_TRUE(version);
    EXPECT_GT(test::lightPixels(
                  screen, version->mapRectToScene(QRectF(0, 0, version->width(), version->height())), 230),
              10)
        << "no version text drawn in the row";
    EXPECT_FALSE(
        logs.todayLines(QStringLiteral("main")).filter(QStringLiteral("the installer did not start")).size());
    // Once the installer and the Wine processes it ran with have left its copy, the copy goes.
    const QDir installers(installerCopiesDir());
    EXPECT_TRUE(eventually([&] { return installers.isEmpty(); }, 300000))
        << installers.entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace stelo

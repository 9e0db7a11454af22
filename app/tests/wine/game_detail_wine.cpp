// The detail page of a game on the application's own managers, in a window, under real Wine: the
// demo prefix made into a working one by wineboot (its Epic Games launcher stand-in is the
// handler of the launcher's addresses), the demo backend on loopback serving the mod list and
// the mod package, and the real monitor plugin watching the processes. The user installs the
// 3D mod and starts the game from the page; the page is read by its items and a screenshot.

#include "demo_prefix.h"
#include "dev_backend.h"

#include "engine_bridge/host_runner.h"
#include "manager/environment/environment.h"
#include "manager/gaming/gaming_manager.h"
#include "manager/init/init_mgr.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/mod/windows_3d_mod_repo.h"
#include "playwatch/playwatch_platform.h"
#include "ui/page/game_detail/game_detail_page_view_model.h"
#include "ui/theme/x_colors.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"
#include "utils/windows/windows_utils.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/qml_warnings.h"
#include "support/screenshot.h"
#include "support/temp_log_folder.h"
#include "support/ui/qml_window.h"
#include "wine/wine_prefix.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace stelo {
namespace {

using test::await;
using test::eventually;

// The demo list's Epic Games game and where the demo prefix installs it.
constexpr qint64 kGameId = 107;
const QString kGameFolder = QStringLiteral("Program Files/Epic Games/Sandpiper");

bool shown(QQuickItem *item) {
    for (; item != nullptr; item = item->parentItem()) {
        if (!item->isVisible()) {
            return false;
        }
    }
    return true;
}

// The share of the item's pixels in the colour, on a screenshot of the window.
double shareInColour(const QImage &screen, QQuickItem *item, const QColor &colour) {
    const qreal ratio = screen.devicePixelRatio();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect pixels(QPoint(qRound(area.left() * ratio), qRound(area.top() * ratio)),
                       QPoint(qRound(area.right() * ratio) - 1, qRound(area.bottom() * ratio) - 1));
    int inColour = 0;
    int all = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor pixel = screen.pixelColor(x, y);
            ++all;
            if (std::abs(pixel.red() - colour.red()) <= 4 && std::abs(pixel.green() - colour.green()) <= 4 &&
                std::abs(pixel.blue() - colour.blue()) <= 4) {
                ++inColour;
            }
        }
    }
    return all == 0 ? 0.0 : double(inColour) / all;
}

class GameDetailWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wine.available()) {
            GTEST_SKIP() << test::WinePrefix::skipReason();
        }
        devbackend::DemoPrefix::write(prefix.root());
        // The demo game runs for a minute; the test's for a few seconds.
        ASSERT_TRUE(
            wine.copyProgram(QStringLiteral("Game.exe"), kGameFolder + QStringLiteral("/Sandpiper.exe")));
        ASSERT_TRUE(wine.boot()) << "wineboot could not make the prefix";
        devbackend::DemoPrefix::writeGameList(WindowsUtils::getApplicationSupportDir());
        ASSERT_NE(backend.listen(0), 0);
        const QString origin = backend.origin();
        Environment::getInstance().setBackendHosts({origin, origin, origin, origin});

        ASSERT_TRUE(QFile::link(QStringLiteral(STELO_BINARY_DIR "/bin/playwatch_plugin.so"),
                                pluginFolder.filePath(QStringLiteral("playwatch_plugin.so"))));
        monitor.emplace(pluginFolder.path());
        {
            // The agreement was accepted on an earlier start.
            SpUtil earlier;
            await(earlier.init());
            ASSERT_TRUE(await(earlier.setBool(SpKeys::agreementAccepted(), true)));
        }
        // The application's start-up, up to the game start: the managers the page works with.
        QList<InitStep> steps = InitMgr::defaultSteps();
        const auto gaming = std::find_if(steps.begin(), steps.end(), [](const InitStep &step) {
            return step.manager == &GamingManager::getInstance();
        });
        ASSERT_NE(gaming, steps.end());
        steps.erase(gaming + 1, steps.end());
        await(InitMgr::runSteps(steps));
        QObject::connect(PlaywatchPlatform::instance().onAllGameStatusStream(),
                         &GameStatusStream::statusReceived,
                         [this](const GameStatusMap &statuses) { recordStates(statuses); });
    }

    void TearDown() override {
        EXPECT_EQ(qmlWarnings.warnings(), QStringList());
        window.reset();
        engine.reset();
    }

    void recordStates(const GameStatusMap &statuses) {
        for (const auto &[key, status] : statuses) {
            if (key != monitorKey || (!states.empty() && states.back() == status.state)) {
                continue;
            }
            states.push_back(status.state);
            if (status.state == GameState::gameRunning) {
                placedWhileRunning = modFolderFiles();
            }
        }
    }

    void showPage(const QString &appId) {
        const QVariantMap route{{QStringLiteral("gameId"), QString::number(kGameId)},
                                {QStringLiteral("appId"), appId},
                                {QStringLiteral("platform"), QStringLiteral("epic")}};
        QString error;
        window =
            test::showQmlWindow(engine,
                                "import QtQuick\nimport Stelo\nWindow { width: 1280; height: 900; visible: "
                                "true; color: \"black\"\nproperty var route\nGameDetailPage { objectName: "
                                "\"page\"; anchors.fill: parent; parameters: route }\n}",
                                QUrl(QStringLiteral("qrc:/game_detail_wine_test.qml")),
                                {{QStringLiteral("route"), route}}, error);
        ASSERT_TRUE(window) << error.toStdString();
        QQuickItem *page = test::findItemBelow(window->contentItem(), QStringLiteral("page"));
        ASSERT_TRUE(page);
        model = qobject_cast<GameDetailPageViewModel *>(page->property("viewModel").value<QObject *>());
        ASSERT_TRUE(model);
        ASSERT_TRUE(eventually([this] { return model->game().has_value(); }));
        monitorKey = GamingManager::monitorKey(*model->game());
    }

    QQuickItem *item(const QString &name) const {
        QQuickItem *found = test::findItemBelow(window->contentItem(), name);
        return shown(found) ? found : nullptr;
    }

    QString textOf(const QString &name) const {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }

    void click(const QString &name) const {
        QQuickItem *target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        test::clickCentre(window.get(), target);
    }

    SteloState modState() const {
        return model->game() ? model->game()->modState : SteloState::appNotInstall;
    }

    // The folder the mod of the game goes into, once the mod is installed.
    QString modFolder() const {
        for (const InstalledGame &pair : Windows3DModRepo::getInstance().installed3DGames()) {
            if (pair.first && pair.first->gameId == kGameId) {
                return Windows3DModRepo::_getModPath(pair);
            }
        }
        return {};
    }

    // Which of the mod's files are in the mod folder.
    QStringList modFolderFiles() const {
        QStringList present;
        for (const QString &name :
             {QStringLiteral("dxgi.dll"), QStringLiteral("reshade-shaders"), QStringLiteral("addon")}) {
            if (QFileInfo::exists(modFolder() + QLatin1Char('/') + name)) {
                present << name;
            }
        }
        return present;
    }

    // The launch button in the brand colour, enabled, on a screenshot written for the reader.
    void expectLaunchable(const QString &screenName) const {
        QQuickItem *launch = item(QStringLiteral("launchButton"));
        ASSERT_TRUE(launch);
        EXPECT_TRUE(launch->property("enabledLaunch").toBool());
        // Off the button: its face shows without the hover overlay, once the next frame is drawn.
        QTest::mouseMove(window.get(), QPoint(5, window->height() - 5));
        QImage screen;
        const bool branded = eventually(
            [&] {
                screen = window->grabWindow();
                return shareInColour(screen, launch, XColors::primary()) > 0.5;
            },
            3000);
        test::saveScreenshot(screen, screenName);
        EXPECT_TRUE(branded) << screenName.toStdString() << ": the launch button is not in the brand colour";
    }

    test::TempLogFolder logs;
    test::TempPrefix prefix;
    test::WinePrefix wine{prefix};
    QTextStream backendLog{stderr};
    devbackend::DevBackend backend{backendLog};
    QTemporaryDir pluginFolder;
    std::optional<HostRunner> monitor;
    test::WarningCollector qmlWarnings;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    GameDetailPageViewModel *model = nullptr;
    QString monitorKey;
    std::vector<GameState> states;
    QStringList placedWhileRunning;
};

TEST_F(GameDetailWineTest, InstallFromThePageThenPlayIn3DWhileTheModFilesAreInTheGameFolder) {
    const auto found =
        std::find_if(LocalAppsRepo::getInstance().selectedApps().cbegin(),
                     LocalAppsRepo::getInstance().selectedApps().cend(),
                     [](const LocalAppPtr &app) { return app->appName == QStringLiteral("Sandpiper"); });
    ASSERT_NE(found, LocalAppsRepo::getInstance().selectedApps().cend()) << "the scan did not find the game";
    showPage((*found)->appId);
    ASSERT_TRUE(eventually([this] { return model->pageState() == PageState::normal; }));
    EXPECT_EQ(textOf(QStringLiteral("gameTitle")), QStringLiteral("SANDPIPER"));
    ASSERT_EQ(modState(), SteloState::steloNotInstall);

    click(QStringLiteral("installButton"));
    ASSERT_TRUE(eventually([this] { return modState() == SteloState::steloInstalled; }, test::kFramesWaitMs));
    ASSERT_TRUE(eventually([this] { return item(QStringLiteral("launchButton")) != nullptr; }));
    EXPECT_EQ(textOf(QStringLiteral("runModeButton")).right(2), QStringLiteral("3D"));
    // Mod files enter the game folder only while the game runs.
    ASSERT_FALSE(modFolder().isEmpty());
    EXPECT_EQ(modFolderFiles(), QStringList());
    expectLaunchable(QStringLiteral("wine_detail_installed"));

    click(QStringLiteral("launchButton"));
    ASSERT_TRUE(
        eventually([this] { return GamingManager::getInstance().runningGames().contains(monitorKey); }));
    ASSERT_TRUE(eventually(
        [this] { return std::count(states.begin(), states.end(), GameState::gameRunning) > 0; }, 90000))
        << "the monitor never saw the game run";
    EXPECT_EQ(placedWhileRunning, QStringList({QStringLiteral("dxgi.dll"), QStringLiteral("reshade-shaders"),
                                               QStringLiteral("addon")}));
    ASSERT_TRUE(
        eventually([this] { return !states.empty() && states.back() == GameState::gameExited; }, 90000))
        << "the monitor never saw the game end";

    EXPECT_TRUE(eventually([this] { return modFolderFiles().isEmpty(); }));
    EXPECT_TRUE(GamingManager::getInstance().runningGames().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(prefix.driveC() + QLatin1Char('/') + kGameFolder +
                                  QStringLiteral("/Sandpiper.exe")));
    EXPECT_EQ(model->pageState(), PageState::normal);
    EXPECT_EQ(modState(), SteloState::steloInstalled);
    expectLaunchable(QStringLiteral("wine_detail_after_game"));
}

} // namespace
} // namespace stelo

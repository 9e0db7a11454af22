// A game started through the application under real Wine: a fresh prefix made by wineboot, a
// launcher stand-in registered there as the handler of Epic Games addresses, a game that runs
// for a few seconds, and the real monitor plugin watching the processes.

#include "gaming/gaming_fixture.h"

#include "engine_bridge/host_runner.h"
#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_placement.h"
#include "utils/windows/windows_api.h"

#include "support/eventually.h"
#include "wine/wine_prefix.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace stelo {
namespace {

using test::await;
using test::eventually;

const QByteArray kUsersDxgi = "user's own dxgi";
const QByteArray kModDxgi = "MZ mod loader";
const QString kKey = QStringLiteral("epic_harbor");

// The launcher's handler entry, written where Wine's HKEY_CLASSES_ROOT reads it.
const QByteArray kHandler = "REGEDIT4\r\n\r\n"
                            "[HKEY_CLASSES_ROOT\\com.epicgames.launcher]\r\n"
                            "@=\"URL:com.epicgames.launcher Protocol\"\r\n"
                            "\"URL Protocol\"=\"\"\r\n\r\n"
                            "[HKEY_CLASSES_ROOT\\com.epicgames.launcher\\shell\\open\\command]\r\n"
                            "@=\"\\\"C:\\\\Launchers\\\\EpicGamesLauncher.exe\\\" \\\"%1\\\"\"\r\n";

class WineGameStartTest : public test::GamingFixture {
protected:
    void SetUp() override {
        if (!wine.available()) {
            GTEST_SKIP() << test::WinePrefix::skipReason();
        }
        ASSERT_TRUE(wine.boot()) << "wineboot could not make the prefix";
        ASSERT_TRUE(wine.copyProgram(QStringLiteral("EpicGamesLauncher.exe"),
                                     QStringLiteral("Launchers/EpicGamesLauncher.exe")));
        prefix.writeFile(QStringLiteral("drive_c/Launchers/games.ini"),
                         "[games]\r\nharbor=C:\\Games\\Harbor\\bin\\Harbor.exe\r\n");
        ASSERT_TRUE(wine.importRegistry(kHandler));

        GamingFixture::SetUp();
        ASSERT_TRUE(QFile::link(QStringLiteral(STELO_BINARY_DIR "/bin/playwatch_plugin.so"),
                                m_pluginFolder.filePath(QStringLiteral("playwatch_plugin.so"))));
        m_monitor.emplace(m_pluginFolder.path(), messenger.shared());
        serveList(test::currentList(epicGame(201, QStringLiteral("Harbor"), QStringLiteral("harbor"))));
        installGame(QStringLiteral("harbor"), QStringLiteral("Harbor"), 4, QStringLiteral("Harbor.exe"));
        ASSERT_TRUE(
            wine.copyProgram(QStringLiteral("Game.exe"), QStringLiteral("Games/Harbor/bin/Harbor.exe")));
        test::writeFileBytes(modFolder(QStringLiteral("Harbor")) + QStringLiteral("/dxgi.dll"), kUsersDxgi);
        ASSERT_EQ(await(startedWithFiles().installMod(201)), ModResultEnum::success);
        launchApp = [](QString launchCmd) {
            return WindowsAPI::launchApp(std::move(launchCmd));
        };
        startedGaming();
    }

    // Follows the states of the game through the monitor client in place.
    void followStates() {
        states.clear();
        QObject::connect(PlaywatchPlatform::instance().onAllGameStatusStream(),
                         &GameStatusStream::statusReceived, [this](const GameStatusMap &statuses) {
                             for (const auto &[key, status] : statuses) {
                                 if (key == kKey && (states.empty() || states.back() != status.state)) {
                                     states.push_back(status.state);
                                 }
                             }
                         });
    }
    bool saw(GameState state) const { return std::count(states.begin(), states.end(), state) > 0; }

    test::WinePrefix wine{prefix};
    QTemporaryDir m_pluginFolder;
    std::optional<HostRunner> m_monitor;
    std::vector<GameState> states;
};

TEST_F(WineGameStartTest, TheModIsInTheGameFolderWhileTheGameRuns) {
    std::vector<GameState> states;
    bool placedWhileRunning = false;
    QObject::connect(PlaywatchPlatform::instance().onAllGameStatusStream(), &GameStatusStream::statusReceived,
                     [&](const GameStatusMap &statuses) {
                         for (const auto &[key, status] : statuses) {
                             if (key == kKey && (states.empty() || states.back() != status.state)) {
                                 states.push_back(status.state);
                                 if (status.state == GameState::gameRunning) {
                                     placedWhileRunning = dxgi(QStringLiteral("Harbor")) == kModDxgi;
                                 }
                             }
                         }
                     });
    GameVO game = supportGame(201);
    game.launchCmd = QStringLiteral("com.epicgames.launcher://apps/harbor?action=launch&silent=true");
    game.exeBaseName = QStringLiteral("Harbor.exe");

    ASSERT_TRUE(await(gaming->startGame(game)).launched) << "wine start did not accept the address";
    EXPECT_EQ(dxgi(QStringLiteral("Harbor")), kModDxgi);

    ASSERT_TRUE(eventually(
        [&] { return std::count(states.begin(), states.end(), GameState::gameRunning) > 0; }, 90000))
        << "the monitor never saw the game run";
    EXPECT_TRUE(placedWhileRunning);
    ASSERT_TRUE(eventually([&] { return !states.empty() && states.back() == GameState::gameExited; }, 90000))
        << "the monitor never saw the game end";
    EXPECT_TRUE(eventually([&] { return dxgi(QStringLiteral("Harbor")) == kUsersDxgi; }));
    EXPECT_FALSE(QFileInfo::exists(modFolder(QStringLiteral("Harbor")) + QStringLiteral("/addon")));
    EXPECT_TRUE(gaming->runningGames().isEmpty());
}

// The application quits while the game runs, the user changes a file of the mod, and the
// application starts again while the game still runs: the start-up leaves the mod to the game,
// hands the game to the monitor, and puts the user's files back once the game ended. The game
// runs until the test drops its quit file, after the restart.
TEST_F(WineGameStartTest, AQuitWhileTheGameRunsLeavesTheModUntilItEndsThenTheUsersFilesComeBack) {
    const QString gameProgram = QStringLiteral("Games/Harbor/bin/Harbor.exe");
    ASSERT_TRUE(wine.copyProgram(QStringLiteral("GameUntilQuit.exe"), gameProgram));
    const QString folder = modFolder(QStringLiteral("Harbor"));
    test::writeFileBytes(folder + QStringLiteral("/notes.txt"), "user's notes");
    followStates();
    GameVO game = supportGame(201);
    game.launchCmd = QStringLiteral("com.epicgames.launcher://apps/harbor?action=launch&silent=true");
    game.exeBaseName = QStringLiteral("Harbor.exe");
    ASSERT_TRUE(await(gaming->startGame(game)).launched) << "wine start did not accept the address";
    ASSERT_TRUE(eventually([&] { return saw(GameState::gameRunning); }, 90000))
        << "the monitor never saw the game run";
    test::writeFileBytes(folder + QStringLiteral("/reshade-shaders/Shaders/depth.fx"),
                         "float4 depth; // tuned");

    // Quit: the managers and the monitor go, the game goes on.
    gaming.reset();
    repo.reset();
    m_monitor.reset();
    ASSERT_EQ(programRunState(QStringLiteral("Harbor.exe")), GameRunState::running)
        << "the game ended before the application started again";
    messenger.restart();
    m_monitor.emplace(m_pluginFolder.path(), messenger.shared());
    startedWithFiles();
    startedGaming();
    followStates();

    EXPECT_EQ(dxgi(QStringLiteral("Harbor")), kModDxgi)
        << "the start-up pulled the mod from the running game";
    EXPECT_TRUE(gaming->watchedLeftPlacements().contains(kKey));
    // The game ends once the monitor of the new run has seen it run.
    ASSERT_TRUE(eventually([&] { return saw(GameState::gameRunning); }, 90000))
        << "the monitor of the new run never saw the game run";
    prefix.writeFile(QStringLiteral("drive_c/") + gameProgram + QStringLiteral(".quit"), "");
    ASSERT_TRUE(eventually([&] { return saw(GameState::gameExited); }, 90000))
        << "the monitor never saw the game end";
    EXPECT_TRUE(eventually([&] { return dxgi(QStringLiteral("Harbor")) == kUsersDxgi; }));
    EXPECT_TRUE(eventually([&] { return repo->placementsLeftRunning().isEmpty(); }));
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/notes.txt")), "user's notes");
    // The shader tuned while the mod was in is a changed file of the mod's: it leaves the game and
    // is kept, as it was, in the recovery folder.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/reshade-shaders/Shaders/depth.fx")));
    EXPECT_EQ(test::fileBytes(modDownloadDir(201) +
                              QStringLiteral("/recovered/latest/reshade-shaders/Shaders/depth.fx")),
              "float4 depth; // tuned");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/addon")));
    EXPECT_FALSE(QFileInfo::exists(install(QStringLiteral("Harbor")) + QStringLiteral("/modVersion.st")));
    EXPECT_FALSE(QFileInfo::exists(modDownloadDir(201) + QLatin1Char('/') + kModJournalName));
}

} // namespace
} // namespace stelo

// A game started through the application under real Wine: a fresh prefix made by wineboot, a
// launcher stand-in registered there as the handler of Epic Games addresses, a game that runs
// for a few seconds, and the real monitor plugin watching the processes.

#include "gaming/gaming_fixture.h"

#include "engine_bridge/host_runner.h"
#include "utils/windows/windows_api.h"
#include "win32/launch.h"

#include "support/eventually.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace stelo {
namespace {

using namespace std::chrono_literals;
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
        m_wine = win32::wineProgram();
        if (!m_wine) {
            GTEST_SKIP() << "wine is not installed (Debian package wine, which scripts/install-deps.sh "
                            "installs): the game start under Wine is not tested";
        }
        // Wine links the prefix's user folders to the home folder's: a home of the test's own.
        prefix.env().set("HOME", (prefix.root() + QStringLiteral("/home")).toUtf8());
        QDir().mkpath(prefix.root() + QStringLiteral("/home"));
        prefix.env().set("WINEDEBUG", "-all");
        prefix.env().set("WINEDLLOVERRIDES", "mscoree,mshtml=");
        prefix.env().unset("STELO_SYSROOT");
        prefix.env().unset("STELO_OPENER");
        ASSERT_TRUE(runWine({"wineboot", "-i"}, 240s)) << "wineboot could not make the prefix";
        copyProgram(QStringLiteral("EpicGamesLauncher.exe"),
                    QStringLiteral("Launchers/EpicGamesLauncher.exe"));
        prefix.writeFile(QStringLiteral("drive_c/Launchers/games.ini"),
                         "[games]\r\nharbor=C:\\Games\\Harbor\\bin\\Harbor.exe\r\n");
        prefix.writeFile(QStringLiteral("drive_c/handler.reg"), kHandler);
        ASSERT_TRUE(runWine({"reg", "import", "C:\\handler.reg"}, 60s));

        GamingFixture::SetUp();
        ASSERT_TRUE(QFile::link(QStringLiteral(STELO_BINARY_DIR "/bin/playwatch_plugin.so"),
                                m_pluginFolder.filePath(QStringLiteral("playwatch_plugin.so"))));
        m_monitor.emplace(m_pluginFolder.path(), messenger);
        serveList(test::currentList(epicGame(201, QStringLiteral("Harbor"), QStringLiteral("harbor"))));
        installGame(QStringLiteral("harbor"), QStringLiteral("Harbor"), 4);
        copyProgram(QStringLiteral("Game.exe"), QStringLiteral("Games/Harbor/bin/Harbor.exe"));
        test::write(modFolder(QStringLiteral("Harbor")) + QStringLiteral("/dxgi.dll"), kUsersDxgi);
        ASSERT_EQ(await(startedWithFiles().installMod(201)), ModResultEnum::success);
        launchApp = [](QString launchCmd) {
            return WindowsAPI::launchApp(std::move(launchCmd));
        };
        startedGaming();
    }
    void TearDown() override {
        if (m_wine) {
            const auto server = std::filesystem::path(*m_wine).parent_path() / "wineserver";
            win32::runAndWait({server.string(), "-k"}, {}, 60s);
        }
    }

    bool runWine(std::vector<std::string> args, std::chrono::seconds limit) {
        args.insert(args.begin(), *m_wine);
        return win32::runAndWait(args, {}, limit);
    }
    void copyProgram(const QString &name, const QString &pathInDriveC) {
        const QString target = prefix.driveC() + QLatin1Char('/') + pathInDriveC;
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(QStringLiteral(STELO_WINE_PROGRAMS "/") + name, target))
            << target.toStdString();
    }

    std::optional<std::string> m_wine;
    QTemporaryDir m_pluginFolder;
    std::optional<HostRunner> m_monitor;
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

    ASSERT_TRUE(await(gaming->startGame(game))) << "wine start did not accept the address";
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

} // namespace
} // namespace stelo

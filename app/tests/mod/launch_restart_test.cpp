// The application is killed after "Launch Game" and started again at once, before the launcher
// has started the game's process or while the game runs: the start-up leaves the mod and checks
// it again, on the repository's own clock, until the launch is over and the game has ended. The
// game and its launcher are real processes of the prefix.

#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_launch_window.h"
#include "manager/mod/mod_paths.h"
#include "mod/mod_files_fixture.h"
#include "support/sleeping_process.h"

#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace stelo {
namespace {

using test::await;
using test::eventually;

class LaunchRestartTest : public test::ModFilesFixture {
protected:
    void SetUp() override {
        ModFilesFixture::SetUp();
        // The game and the launcher are real processes.
        prefix.env().unset("STELO_SYSROOT");
    }

    // The repository started with the planned checks recorded instead of timed.
    Windows3DModRepo &started() {
        ModRepoServices recorded = services();
        recorded.runAfter = [this](std::chrono::milliseconds delay, QObject *context,
                                   std::function<void()> run) {
            planned.append({delay, context, std::move(run)});
        };
        repo = std::make_unique<Windows3DModRepo>(recorded);
        EXPECT_TRUE(await(repo->init()));
        return *repo;
    }

    // Runs the first planned check at its time and waits until it has ended: it planned the next
    // one or left nothing.
    void runPlannedCheck() {
        ASSERT_FALSE(planned.isEmpty()) << "no check planned";
        now += planned.first().delay.count();
        planned.takeFirst().run();
        ASSERT_TRUE(
            eventually([this] { return !planned.isEmpty() || repo->placementsLeftRunning().isEmpty(); }));
    }

    // The Steam game Foo, list id 301, installed with its mod and the repository started; gives
    // the game's mod folder.
    QString installedSteamGame() {
        serveList(test::currentList(game(301, QStringLiteral("Foo"), QStringLiteral("570"))));
        installGame(QStringLiteral("570"), QStringLiteral("Foo"));
        EXPECT_TRUE(QDir().mkpath(steamFolder()));
        EXPECT_EQ(await(started().installMod(301)), ModResultEnum::success);
        return install(QStringLiteral("Foo")) + QStringLiteral("/bin");
    }
    QString steamFolder() const { return prefix.driveC() + QStringLiteral("/Program Files (x86)/Steam"); }

    // The user's own files in the game folder, which the mod's displace.
    static QMap<QString, QByteArray> userFiles() {
        return {{QStringLiteral("dxgi.dll"), "user's own dxgi"},
                {QStringLiteral("reshade-shaders/user.fx"), "user's shader"}};
    }
    static void writeUserFiles(const QString &folder) {
        const QMap<QString, QByteArray> files = userFiles();
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            test::writeFileBytes(folder + QLatin1Char('/') + file.key(), file.value());
        }
    }

    // The game ends: the next check settles its record, every byte of the user's is back, and no
    // further check is planned.
    void expectSettledOnceTheGameEnds(std::optional<test::SleepingProcess> &game, const QString &folder,
                                      qint64 gameId) {
        game.reset();
        runPlannedCheck();
        EXPECT_TRUE(repo->placementsLeftRunning().isEmpty());
        EXPECT_TRUE(planned.isEmpty()) << "no further check";
        EXPECT_EQ(test::filesBelow(folder), userFiles());
        EXPECT_FALSE(QFileInfo::exists(modDownloadDir(gameId) + QLatin1Char('/') + kModJournalName));
    }

    struct Planned {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    QList<Planned> planned;
};

TEST_F(LaunchRestartTest, ARestartWhileTheLaunchIsUnderWayLeavesTheModUntilTheLaunchsTimeHasPassed) {
    const QString folder = installedSteamGame();
    const QString steam = steamFolder();
    const qint64 limit = launchTimeLimit().count();

    const struct {
        const char *name;
        // When the application starts again, after the launch began.
        qint64 restartAfterMs;
        // The launcher's program runs in the prefix at the restart.
        bool launcherRuns;
        // The launcher starts the game after the restart's clean-up.
        bool gameStarts;
    } cases[] = {
        {"the game starts after the restart's clean-up", 2000, false, true},
        {"the launch never starts the game", 3700, false, false},
        // The monitor gives up on a game that has not started by then: so does the check.
        {"the launcher still runs at the game's start limit", gameStartLimit().count() - 30000, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeUserFiles(folder);
        const qint64 launched = now;
        ASSERT_TRUE(await(repo->addModFileForGame(301))) << "Launch Game placed the mod";

        // The application is killed and started again.
        repo.reset();
        planned.clear();
        now = launched + c.restartAfterMs;
        std::unique_ptr<test::SleepingProcess> launcher;
        if (c.launcherRuns) {
            launcher = std::make_unique<test::SleepingProcess>(test::SleepingProcess::Options{
                steam, QStringLiteral("C:\\Program Files (x86)\\Steam\\steam.exe"), prefix.root()});
        }
        started();
        EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
            << "the start-up pulled the mod from a game being launched";
        ASSERT_EQ(repo->launchingPlacements().size(), 1);
        EXPECT_EQ(repo->placementsLeftRunning().size(), 1);
        ASSERT_EQ(planned.size(), 1);
        EXPECT_EQ(planned.first().delay.count(), c.restartAfterMs < limit
                                                     ? limit - c.restartAfterMs
                                                     : gameStartLimit().count() - c.restartAfterMs);
        EXPECT_EQ(planned.first().context, repo.get());

        std::unique_ptr<test::SleepingProcess> game;
        if (c.gameStarts) {
            game = std::make_unique<test::SleepingProcess>(test::SleepingProcess::Options{
                folder, QStringLiteral("C:\\Games\\Foo\\bin\\Foo.exe"), prefix.root()});
        }
        runPlannedCheck();
        EXPECT_TRUE(repo->launchingPlacements().isEmpty());
        if (game) {
            EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
                << "the check pulled the mod from the running game";
            ASSERT_EQ(repo->placementsLeftRunning().size(), 1);
            // The game ends; the monitor reports it and its placement is settled.
            game->end();
            EXPECT_TRUE(await(repo->settleLeftPlacements(301)));
        } else {
            EXPECT_TRUE(planned.isEmpty()) << "no further check";
        }
        EXPECT_TRUE(repo->placementsLeftRunning().isEmpty());
        EXPECT_EQ(test::filesBelow(folder), userFiles());
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/addon")));
        EXPECT_FALSE(QFileInfo::exists(modDownloadDir(301) + QLatin1Char('/') + kModJournalName));
        now += 10 * limit;
    }
}

TEST_F(LaunchRestartTest, AnotherLaunchOfThisInstanceIsNotTakenForTheRecordItsStartLeft) {
    serveList(test::currentList(game(301, QStringLiteral("Foo"), QStringLiteral("570"))));
    installGame(QStringLiteral("570"), QStringLiteral("Foo"));
    const QString folder = install(QStringLiteral("Foo")) + QStringLiteral("/bin");
    ASSERT_EQ(await(started().installMod(301)), ModResultEnum::success);
    test::writeFileBytes(folder + QStringLiteral("/dxgi.dll"), "user's own dxgi");
    ASSERT_TRUE(await(repo->addModFileForGame(301))) << "Launch Game placed the mod";

    // Killed and started again at once: the record is left for its launch.
    repo.reset();
    planned.clear();
    now += 2000;
    started();
    ASSERT_EQ(planned.size(), 1);

    // The user launches again from this instance, and the launcher takes longer than the time
    // limit to start the game: the check of the old record must leave the new placing alone.
    now += 1000;
    ASSERT_TRUE(await(repo->addModFileForGame(301))) << "the second Launch Game placed the mod";
    now += 2 * launchTimeLimit().count();
    planned.takeFirst().run();
    ASSERT_TRUE(eventually([this] { return repo->launchingPlacements().isEmpty(); }));
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
        << "the check pulled the mod from this instance's own launch";

    // Its game end takes the mod out and gives the user's file back.
    EXPECT_TRUE(await(repo->deleteModFileForGame(301)));
    EXPECT_EQ(test::filesBelow(folder),
              (QMap<QString, QByteArray>{{QStringLiteral("dxgi.dll"), "user's own dxgi"}}));
}

// A Steam launch that first updates the game: the launcher runs for minutes before the game
// starts. A restart in that time keeps the mod until the game has started and ended.
TEST_F(LaunchRestartTest, WhileTheLauncherRunsTheLaunchIsWaitedForUntilTheGameStarts) {
    const QString folder = installedSteamGame();
    const QString steam = steamFolder();
    writeUserFiles(folder);
    const qint64 launched = now;
    ASSERT_TRUE(await(repo->addModFileForGame(301))) << "Launch Game placed the mod";
    const test::SleepingProcess launcher(
        {steam, QStringLiteral("C:\\Program Files (x86)\\Steam\\steam.exe"), prefix.root()});

    repo.reset();
    planned.clear();
    now = launched + 90000;
    started();
    while (now < launched + 330000) {
        runPlannedCheck();
        ASSERT_EQ(repo->launchingPlacements().size(), 1) << "at " << now - launched << " ms";
        EXPECT_LE(planned.first().delay, launchTimeLimit());
        EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
            << "the check pulled the mod from a game being launched, at " << now - launched << " ms";
    }

    // The game starts, and runs past the time the launcher had to start it.
    std::optional<test::SleepingProcess> game;
    game.emplace(test::SleepingProcess::Options{folder, QStringLiteral("C:\\Games\\Foo\\bin\\Foo.exe"),
                                                prefix.root()});
    runPlannedCheck();
    EXPECT_TRUE(repo->launchingPlacements().isEmpty());
    ASSERT_EQ(planned.size(), 1);
    EXPECT_EQ(planned.first().delay, runningGameRecheck());
    while (now < launched + gameStartLimit().count() + 60000) {
        runPlannedCheck();
    }
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
        << "the check pulled the mod from the running game";

    expectSettledOnceTheGameEnds(game, folder, 301);
}

// Killed during play and started again while the game runs: the record is left, and settled once
// the game has ended, whether or not the monitor follows the game; the monitor giving up on it
// while it runs takes nothing out.
TEST_F(LaunchRestartTest, ARecordLeftForARunningGameIsSettledOnceTheGameHasEnded) {
    serveList(test::currentList(epicGame(302, QStringLiteral("Bar"), QStringLiteral("bar"))));
    installGame(QStringLiteral("bar"), QStringLiteral("Bar"), 4, QStringLiteral("Bar.exe"));
    const QString folder = install(QStringLiteral("Bar")) + QStringLiteral("/bin");
    const QString epic = prefix.driveC() + QStringLiteral("/Program Files/Epic Games");
    ASSERT_TRUE(QDir().mkpath(epic));
    ASSERT_EQ(await(started().installMod(302)), ModResultEnum::success);

    for (const bool launcherRuns : {false, true}) {
        SCOPED_TRACE(launcherRuns ? "the launcher runs" : "no launcher runs");
        writeUserFiles(folder);
        const qint64 launched = now;
        ASSERT_TRUE(await(repo->addModFileForGame(302))) << "Launch Game placed the mod";
        std::optional<test::SleepingProcess> launcher;
        if (launcherRuns) {
            launcher.emplace(test::SleepingProcess::Options{
                epic, QStringLiteral("C:\\Program Files\\Epic Games\\EpicGamesLauncher.exe"), prefix.root()});
        }
        std::optional<test::SleepingProcess> game;
        game.emplace(test::SleepingProcess::Options{folder, QStringLiteral("C:\\Games\\Bar\\bin\\Bar.exe"),
                                                    prefix.root()});

        // Killed 18 s into play and started again.
        repo.reset();
        planned.clear();
        now = launched + 18000;
        started();
        ASSERT_EQ(repo->placementsLeftRunning().size(), 1);
        EXPECT_TRUE(repo->launchingPlacements().isEmpty());
        ASSERT_EQ(planned.size(), 1) << "the record is checked again";
        EXPECT_EQ(planned.first().delay, runningGameRecheck());

        // The monitor reports an end (its start time passed) while the game still runs.
        EXPECT_FALSE(await(repo->settleLeftPlacements(302)));
        runPlannedCheck();
        EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
            << "the mod was pulled from the running game";

        expectSettledOnceTheGameEnds(game, folder, 302);
        now += 10 * launchTimeLimit().count();
    }
}

} // namespace
} // namespace stelo

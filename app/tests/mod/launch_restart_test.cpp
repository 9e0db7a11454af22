// The application is killed after "Launch Game" and started again at once, before the launcher
// has started the game's process or while the game runs: the start-up leaves the mod and checks
// it again, on the repository's own clock, until the launch is over and the game has ended. The
// game and its launcher are real processes of the prefix.

#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_launch_window.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/safe_file_ops.h"
#include "mod/mod_files_fixture.h"
#include "support/owned_process.h"
#include "support/sleeping_process.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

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
        recordPlannedChecks = true;
        repo = std::make_unique<Windows3DModRepo>(services());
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

    // Now, as the repository's clocks tell it.
    LaunchTime launchTime() const { return launchTimeNow(now + wallClockStep, now - kBootedAtMs); }

    // What the mod left in folder besides the user's files: nothing once its game has ended.
    static void expectOnlyTheUsersFiles(const QString &folder) {
        EXPECT_EQ(test::filesBelow(folder), userFiles());
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/addon")));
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

// A game started while the start-up settles another record (a settle takes seconds) works in a
// folder the start-up's first look saw unused: that folder is looked at again before anything
// is taken out of it.
TEST_F(LaunchRestartTest, AGameStartedWhileTheStartUpSettlesAnotherRecordKeepsItsMod) {
    serveList(test::currentList(game(301, QStringLiteral("Foo"), QStringLiteral("570")) + "," +
                                game(302, QStringLiteral("Bar"), QStringLiteral("571"))));
    installGame(QStringLiteral("570"), QStringLiteral("Foo"), 3, QStringLiteral("Foo.exe"));
    installGame(QStringLiteral("571"), QStringLiteral("Bar"), 3, QStringLiteral("Bar.exe"));
    ASSERT_EQ(await(started().installMod(301)), ModResultEnum::success);
    ASSERT_EQ(await(repo->installMod(302)), ModResultEnum::success);
    const QString foo = install(QStringLiteral("Foo")) + QStringLiteral("/bin");
    const QString bar = install(QStringLiteral("Bar")) + QStringLiteral("/bin");
    writeUserFiles(foo);
    writeUserFiles(bar);
    ASSERT_TRUE(await(repo->addModFileForGame(301)));
    ASSERT_TRUE(await(repo->addModFileForGame(302)));

    // Killed long after both launches; Bar starts while Foo's record is settled.
    repo.reset();
    now += 10 * gameStartLimit().count();
    std::optional<test::SleepingProcess> barGame;
    setMoveStepHook([&](MoveStep) {
        if (!barGame) {
            barGame.emplace(test::SleepingProcess::Options{
                bar, QStringLiteral("C:\\Games\\Bar\\bin\\Bar.exe"), prefix.root()});
        }
    });
    const StalePlacementCleanup cleaned =
        cleanupAtStartUp(QFileInfo(modDownloadDir(301)).path(), launchTime());
    setMoveStepHook({});
    ASSERT_TRUE(barGame.has_value()) << "Foo's settle moved the user's files back";
    EXPECT_EQ(cleaned.cleaned, 1);
    expectOnlyTheUsersFiles(foo);
    EXPECT_EQ(test::fileBytes(bar + QStringLiteral("/dxgi.dll")), "MZ mod loader")
        << "the start-up pulled the mod from the game started during its check";
    ASSERT_EQ(cleaned.left.size(), 1);
    EXPECT_EQ(cleaned.running, cleaned.left);
    EXPECT_EQ(cleaned.recheckAtMs, launchTime().bootMs + runningGameRecheck().count());

    // Once Bar has ended, its record is settled.
    barGame.reset();
    const PlacedFolder &left = cleaned.left.first();
    const StalePlacementCleanup checked =
        recheckLeftPlacements({{{modDownloadDir(302), left.folder, left.placedAtMs, true}}, launchTime()});
    EXPECT_EQ(checked.cleaned, 1);
    EXPECT_TRUE(checked.left.isEmpty());
    expectOnlyTheUsersFiles(bar);
    EXPECT_FALSE(QFileInfo::exists(modDownloadDir(302) + QLatin1Char('/') + kModJournalName));
}

// "wine start" of a cold prefix (a first start after a Wine upgrade) may take longer than its
// limit to bring the launcher up: while it runs in the prefix that placed the mod, the launch
// is under way, within the game's start limit.
TEST_F(LaunchRestartTest, AWineStartStillRunningPastItsLimitKeepsTheLaunchUnderWay) {
    const QString folder = installedSteamGame();
    const QString address = QStringLiteral("steam://rungameid/570");
    QTemporaryDir wineFolder;
    // Bash reads the script "start" from its working folder and waits on its input.
    test::writeFileBytes(wineFolder.path() + QStringLiteral("/start"), "read -r line\n");
    const struct {
        const char *name;
        QString workingDir;
        QString argv0;
    } cases[] = {
        {"the loader's command line while Wine comes up", wineFolder.path(),
         QStringLiteral("/usr/lib/wine/wine64")},
        {"start.exe once Wine runs it", wineFolder.path(),
         QStringLiteral("C:\\windows\\system32\\start.exe")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeUserFiles(folder);
        const qint64 launched = now;
        ASSERT_TRUE(await(repo->addModFileForGame(301))) << "Launch Game placed the mod";
        test::OwnedProcess wineStart;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WINEPREFIX"), prefix.root());
        wineStart.setProcessEnvironment(environment);
        wineStart.setWorkingDirectory(c.workingDir);
        wineStart.start(
            QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" bash start \"$1\""), c.argv0, address});
        ASSERT_TRUE(wineStart.waitForStarted(test::kFramesWaitMs));
        const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(wineStart.processId());
        ASSERT_TRUE(eventually([&] {
            return test::fileBytes(cmdline) ==
                   c.argv0.toUtf8() + '\0' + "start" + '\0' + address.toUtf8() + '\0';
        }));

        // Killed and started again 65 s into the launch, the launcher not up yet.
        repo.reset();
        planned.clear();
        now = launched + launchTimeLimit().count() + 5000;
        started();
        EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
            << "the start-up pulled the mod from a launch whose wine start still runs";
        ASSERT_EQ(repo->launchingPlacements().size(), 1);
        ASSERT_EQ(planned.size(), 1);
        EXPECT_EQ(planned.first().delay, launchTimeLimit());

        // Wine brings the launcher up, which starts the game.
        std::optional<test::SleepingProcess> game;
        game.emplace(test::SleepingProcess::Options{folder, QStringLiteral("C:\\Games\\Foo\\bin\\Foo.exe"),
                                                    prefix.root()});
        wineStart.kill();
        wineStart.waitForFinished(test::kFramesWaitMs);
        runPlannedCheck();
        EXPECT_TRUE(repo->launchingPlacements().isEmpty());
        EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
            << "the check pulled the mod from the running game";

        expectSettledOnceTheGameEnds(game, folder, 301);
        expectOnlyTheUsersFiles(folder);
        now += 10 * gameStartLimit().count();
    }
}

// A record whose game's state cannot be told is checked every 10 s only while its game may still
// start: past the start limit, one whose game nothing tells (no program name, a launcher that
// does not say) is settled once no process works in its folders; one whose launcher cannot be
// read is checked less and less often.
TEST_F(LaunchRestartTest, ARecordWhoseGameCannotBeToldIsNotCheckedEveryTenSecondsForEver) {
    const QString steam = steamFolder();
    ASSERT_TRUE(QDir().mkpath(steam));
    serveList(test::currentList(epicGame(302, QStringLiteral("Bar"), QStringLiteral("bar")) + "," +
                                game(303, QStringLiteral("Baz"), QStringLiteral("572"))));
    installGame(QStringLiteral("bar"), QStringLiteral("Bar"), 4);
    installGame(QStringLiteral("572"), QStringLiteral("Baz"), 3);
    ASSERT_EQ(await(started().installMod(302)), ModResultEnum::success);
    ASSERT_EQ(await(repo->installMod(303)), ModResultEnum::success);

    const struct {
        const char *name;
        qint64 gameId;
        QString game;
        // Steam's value for the game, unreadable ("" sets none).
        QByteArray steamValue;
        bool settledPastTheStartLimit;
    } cases[] = {
        {"an Epic game without program name", 302, QStringLiteral("Bar"), {}, true},
        {"a Steam game whose value cannot be read", 303, QStringLiteral("Baz"), "\"Running\"=\"yes\"\n",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = install(c.game) + QStringLiteral("/bin");
        writeUserFiles(folder);
        const qint64 launched = now;
        ASSERT_TRUE(await(repo->addModFileForGame(c.gameId))) << "Launch Game placed the mod";
        if (!c.steamValue.isEmpty()) {
            prefix.addUserRegistryKeys(
                QStringLiteral("[Software\\\\Valve\\\\Steam\\\\Apps\\\\572] 1700000000\n") +
                QString::fromUtf8(c.steamValue));
        }

        // Killed and started again half a minute before the game's start limit.
        repo.reset();
        planned.clear();
        now = launched + gameStartLimit().count() - 30000;
        started();
        int checks = 0;
        ASSERT_FALSE(planned.isEmpty());
        while (now + planned.first().delay.count() < launched + gameStartLimit().count()) {
            EXPECT_EQ(planned.first().delay, runningGameRecheck());
            runPlannedCheck();
            ASSERT_FALSE(planned.isEmpty()) << "the mod was pulled while the game may still start";
            ++checks;
        }
        EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
            << "the mod was pulled while the game may still start";
        runPlannedCheck();
        if (c.settledPastTheStartLimit) {
            EXPECT_TRUE(planned.isEmpty()) << "no further check";
            EXPECT_TRUE(repo->placementsLeftRunning().isEmpty());
            expectOnlyTheUsersFiles(folder);
            EXPECT_FALSE(QFileInfo::exists(modDownloadDir(c.gameId) + QLatin1Char('/') + kModJournalName));
        } else {
            // Two hours of the application running: the checks back off to one in 10 minutes.
            int laterChecks = 1;
            while (now < launched + 2 * 3600000) {
                runPlannedCheck();
                ASSERT_LT(++laterChecks, 25) << "checks in two hours past the start limit";
            }
            EXPECT_EQ(planned.first().delay, std::chrono::minutes(10));
            EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader");

            // Steam's value is readable again and says the game does not run.
            QFile::remove(prefix.root() + QStringLiteral("/user.reg"));
            prefix.addUserRegistryKeys(
                QStringLiteral("[Software\\\\Valve\\\\Steam\\\\Apps\\\\572] 1700000000\n"
                               "\"Running\"=dword:00000000\n"));
            runPlannedCheck();
            EXPECT_TRUE(repo->placementsLeftRunning().isEmpty());
            expectOnlyTheUsersFiles(folder);
        }
        EXPECT_GT(checks, 0);
        now += 10 * gameStartLimit().count();
    }
}

// The launch's time is measured on the boot-time clock: a step of the wall clock right after the
// placing (a time sync after resume) neither ends nor stretches it. A record an earlier version
// wrote is timed by the wall clock as before; one placed in an earlier boot has no launch left.
TEST_F(LaunchRestartTest, TheLaunchWindowHoldsAcrossAStepOfTheWallClock) {
    const QString folder = installedSteamGame();
    const QString journal = modDownloadDir(301) + QLatin1Char('/') + kModJournalName;
    const auto editRecord = [&journal](const std::function<void(QJsonObject &)> &edit) {
        QJsonObject root = QJsonDocument::fromJson(test::fileBytes(journal)).object();
        QJsonArray folders = root.value(QStringLiteral("folders")).toArray();
        QJsonObject record = folders.first().toObject();
        edit(record);
        folders.replace(0, record);
        root.insert(QStringLiteral("folders"), folders);
        test::writeFileBytes(journal, QJsonDocument(root).toJson());
    };
    const struct {
        const char *name;
        qint64 wallClockStep;
        std::function<void(QJsonObject &)> edit;
        bool launchUnderWay;
    } cases[] = {
        {"the wall clock stepped 10 min forward", 600000, {}, true},
        {"the wall clock stepped 10 min back", -600000, {}, true},
        {"a record without its boot time", 0,
         [](QJsonObject &record) {
             record.remove(QStringLiteral("placedAtBoot"));
             record.remove(QStringLiteral("bootId"));
         },
         true},
        {"a record of an earlier boot", 0,
         [](QJsonObject &record) {
             record.insert(QStringLiteral("bootId"), QStringLiteral("an earlier boot"));
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeUserFiles(folder);
        const qint64 launched = now;
        ASSERT_TRUE(await(repo->addModFileForGame(301))) << "Launch Game placed the mod";
        if (c.edit) {
            editRecord(c.edit);
        }

        repo.reset();
        planned.clear();
        wallClockStep = c.wallClockStep;
        now = launched + 2000;
        started();
        if (!c.launchUnderWay) {
            EXPECT_TRUE(planned.isEmpty());
            expectOnlyTheUsersFiles(folder);
        } else {
            EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
                << "the start-up pulled the mod from a game being launched";
            ASSERT_EQ(repo->launchingPlacements().size(), 1);
            ASSERT_EQ(planned.size(), 1);
            EXPECT_EQ(planned.first().delay.count(), launchTimeLimit().count() - 2000);

            std::optional<test::SleepingProcess> game;
            game.emplace(test::SleepingProcess::Options{
                folder, QStringLiteral("C:\\Games\\Foo\\bin\\Foo.exe"), prefix.root()});
            runPlannedCheck();
            EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
                << "the check pulled the mod from the running game";
            expectSettledOnceTheGameEnds(game, folder, 301);
        }
        EXPECT_FALSE(QFileInfo::exists(journal));
        wallClockStep = 0;
        now += 10 * gameStartLimit().count();
    }
}

} // namespace
} // namespace stelo

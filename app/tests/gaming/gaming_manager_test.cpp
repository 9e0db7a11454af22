// The game start and the monitor's events, against the real mod repository and files, the real
// messenger and codec, and a recording stand-in for the monitor plugin.

#include "gaming/gaming_fixture.h"
#include "manager/mod/mod_launch_window.h"
#include "manager/mod/mod_paths.h"
#include "playwatch/fake_event_plugin.h"

#include "engine/method_channel.h"

#include "support/eventually.h"
#include "support/sleeping_process.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using test::await;
using test::eventually;

// Two different contents, so reading dxgi.dll tells whether the user's file or the mod's file is
// in place.
const QByteArray kUsersDxgi = "user's own dxgi";
const QByteArray kModDxgi = "MZ mod loader";

// Builds one game's entry as the monitor sends it. The timestamp is a parameter so a test can send
// a value that cannot be parsed.
EncodableValue status(int32_t state, const char *gameId, EncodableValue timestamp = "2024-05-06 07:08:09") {
    return EncodableMap{{"platform", int32_t{1}},
                        {"gameId", gameId},
                        {"state", state},
                        {"processId", int32_t{4242}},
                        {"timestamp", std::move(timestamp)}};
}

// Serves the monitor's side of both channels: method calls are recorded and then accepted or
// refused, and the event sink is taken by the fake plugin. Games 101 and 102 get their mods
// installed, the user's dll is written first, and then the manager starts.
class GamingManagerTest : public test::GamingFixture {
protected:
    void SetUp() override {
        GamingFixture::SetUp();
        engine::MethodChannel(messenger->plugins(), "playwatch")
            .setMethodCallHandler([this](const engine::MethodCall &call, auto result) {
                // The call is recorded before it is answered, so a refused call still counts.
                monitorCalls.push_back(call);
                if (monitorRefuses) {
                    result->error("AddGame Invalid arguments");
                } else {
                    result->success();
                }
            });
        engine::EventChannel(messenger->plugins(), "playwatch/event")
            .setStreamHandler(std::make_unique<test::FakeEventPlugin>(sink));
        // Records every launch command and answers with launchAccepted, so a test can refuse a
        // launch.
        launchApp = [this](QString launchCmd) -> QCoro::Task<bool> {
            launches.append(launchCmd);
            co_return launchAccepted;
        };
        serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310")) + "," +
                                    game(102, QStringLiteral("Bar"), QStringLiteral("4420"))));
        for (const auto &[steamId, name] : {std::pair{"2310", "Foo"}, std::pair{"4420", "Bar"}}) {
            // The user's own dxgi.dll is written into the mod folder before the mod is installed,
            // so tests can see the mod placed over it and the user's file put back later.
            installGame(QString::fromLatin1(steamId), QString::fromLatin1(name));
            test::writeFileBytes(modFolder(QString::fromLatin1(name)) + QStringLiteral("/dxgi.dll"),
                                 kUsersDxgi);
        }
        Windows3DModRepo &mods = startedWithFiles();
        // Installing does not place the mod's dll: test StartsThatDoNotGoThrough still finds the
        // user's file afterwards.
        ASSERT_EQ(await(mods.installMod(101)), ModResultEnum::success);
        ASSERT_EQ(await(mods.installMod(102)), ModResultEnum::success);
        startedGaming();
        // The sink is set once the manager has subscribed to the event stream; a message sent
        // before that would have no receiver.
        ASSERT_TRUE(eventually([this] { return *sink != nullptr; }));
        connect();
    }

    // Counts the messages after the manager has seen them: this listener comes after its.
    void connect() {
        GameStatusStream *stream = PlaywatchPlatform::instance().onAllGameStatusStream();
        QObject::connect(stream, &GameStatusStream::statusReceived, [this] { ++messages; });
        QObject::connect(stream, &GameStatusStream::errorReceived, [this] { ++messages; });
    }
    void send(const EncodableValue &message) {
        // Waits until one more status or error has been counted, so a message the stream rejects
        // also lets the test go on.
        const int before = messages;
        (*sink)->success(message);
        ASSERT_TRUE(eventually([&] { return messages > before; }));
    }

    // The view record of a listed game, as the pages hand it over with the scanner's launch
    // address and executable name.
    GameVO vo(qint64 gameId) const {
        GameVO game = supportGame(gameId);
        game.launchCmd = QStringLiteral("steam://rungameid/") + game.platformGameId.value_or(QString());
        game.exeBaseName = game.name + QStringLiteral(".exe");
        return game;
    }
    // Compares the bytes themselves: the mod is taken to be placed only while the mod's content is
    // in dxgi.dll.
    bool modPlaced(const QString &name) const { return dxgi(name) == kModDxgi; }
    void placeMod(qint64 gameId) { ASSERT_TRUE(await(repo->addModFileForGame(gameId))); }
    void removeMod(qint64 gameId) { ASSERT_TRUE(await(repo->deleteModFileForGame(gameId))); }

    // Shared with the fake plugin so both see one slot. Tests that restart the manager set it to
    // null and then wait for the new subscription to fill it.
    std::shared_ptr<std::unique_ptr<engine::EventSink>> sink =
        std::make_shared<std::unique_ptr<engine::EventSink>>();
    std::vector<engine::MethodCall> monitorCalls;
    bool monitorRefuses = false;
    QStringList launches;
    bool launchAccepted = true;
    int messages = 0;
};

TEST_F(GamingManagerTest, StartPlacesOrRemovesTheModRegistersLaunchesAndReports) {
    struct Case {
        const char *name;
        std::function<void(GameVO &)> change;
        bool placedBefore;
        bool placedAfter;
        QString key;
        const char *exeName;
        const char *displayMode;
        const char *category;
        const char *modVersion;
    };
    // Worked rows: a 3D preference, or a mod still installing, places the mod. No preference also
    // places it but reports 2D. A 2D preference takes a placed mod out. A game without a mod, or
    // an unsupported game, gets none. For origin3D the placement is left as it was. The monitor
    // key is "steam_" followed by the platform id, and an unsupported game reports mod_version
    // "null".
    const Case cases[] = {
        {"modded, 3D", [](GameVO &g) { g.preferMode = PreferMode::mode3D; }, false, true, "steam_2310",
         "Foo.exe", "3D", "Modded", "3"},
        {"modded, no preference", [](GameVO &g) { g.preferMode.reset(); }, false, true, "steam_2310",
         "Foo.exe", "2D", "Modded", "3"},
        {"modded, 2D", [](GameVO &g) { g.preferMode = PreferMode::mode2D; }, true, false, "steam_2310",
         "Foo.exe", "2D", "Modded", "3"},
        {"mod installing, 3D",
         [](GameVO &g) {
             g.modState = SteloState::steloInstalling;
             g.preferMode = PreferMode::mode3D;
         },
         false, true, "steam_2310", "Foo.exe", "3D", "Modded", "3"},
        {"mod not installed",
         [](GameVO &g) {
             g.modState = SteloState::steloNotInstall;
             g.preferMode.reset();
         },
         false, false, "steam_2310", "Foo.exe", "2D", "Supported", "3"},
        {"native 3D, 3D, no executable name",
         [](GameVO &g) {
             g.type = GameType::origin3D;
             g.modState = SteloState::steloNotInstall;
             g.preferMode = PreferMode::mode3D;
             g.exeBaseName.reset();
         },
         true, true, "steam_2310", "", "3D", "Native3D", "3"},
        {"native 3D, 2D",
         [](GameVO &g) {
             g.type = GameType::origin3D;
             g.modState = SteloState::steloNotInstall;
             g.preferMode = PreferMode::mode2D;
         },
         true, true, "steam_2310", "Foo.exe", "2D", "Native3D", "3"},
        {"not supported",
         [](GameVO &g) {
             g.isSupport = false;
             g.platformGameId = QStringLiteral("570");
             g.modVersion.reset();
             g.preferMode = PreferMode::mode3D;
         },
         false, false, "steam_570", "Foo.exe", "2D", "Unsupported", "null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share game 101, so each one sets its own starting placement first.
        c.placedBefore ? placeMod(101) : removeMod(101);
        monitorCalls.clear();
        gameReports.clear();
        launches.clear();
        GameVO game = vo(101);
        c.change(game);

        // Every case in the table launches without a failed placement, including the cases that
        // remove the mod or need none.
        EXPECT_EQ(await(gaming->startGame(game)), (GameStart{.launched = true, .modNotPlaced = false}));

        EXPECT_EQ(modPlaced(QStringLiteral("Foo")), c.placedAfter);
        EXPECT_EQ(dxgi(QStringLiteral("Foo")), c.placedAfter ? kModDxgi : kUsersDxgi);
        ASSERT_EQ(monitorCalls.size(), 1u);
        EXPECT_EQ(monitorCalls[0].method, "addGame");
        EXPECT_EQ(monitorCalls[0].arguments,
                  EncodableValue(EncodableMap{{"platform", int32_t{1}},
                                              {"gameId", c.key.toStdString()},
                                              {"exeName", std::string(c.exeName)}}));
        // The running map is keyed like the monitor registration and holds the very record that
        // was passed to startGame.
        ASSERT_TRUE(gaming->runningGames().contains(c.key));
        EXPECT_EQ(gaming->runningGames().value(c.key), game);
        EXPECT_EQ(launches, QStringList{QStringLiteral("steam://rungameid/2310")});
        ASSERT_EQ(gameReports.size(), 1);
        const test::RecordedReport &report = gameReports.first();
        EXPECT_EQ(report.name, QStringLiteral("game_launch"));
        EXPECT_EQ(report.value(QStringLiteral("game_name")), QStringLiteral("Foo"));
        EXPECT_EQ(report.value(QStringLiteral("display_mode")), QLatin1String(c.displayMode));
        EXPECT_EQ(report.value(QStringLiteral("game_category")), QLatin1String(c.category));
        EXPECT_EQ(report.value(QStringLiteral("mod_version")), QLatin1String(c.modVersion));
        EXPECT_EQ(report.value(QStringLiteral("profile_version")), QStringLiteral("null"));
    }
}

TEST_F(GamingManagerTest, AStartWhoseModCannotBePlacedReportsTheGameWithoutIt) {
    // An archive that is not a zip makes placement fail. The game still launches, reports 2D and
    // Modded, and returns modNotPlaced.
    test::writeFileBytes(modArchivePath(101), "not a zip archive");
    GameVO game = vo(101);
    game.preferMode = PreferMode::mode3D;

    EXPECT_EQ(await(gaming->startGame(game)), (GameStart{.launched = true, .modNotPlaced = true}));

    EXPECT_EQ(dxgi(QStringLiteral("Foo")), kUsersDxgi);
    EXPECT_EQ(launches, QStringList{QStringLiteral("steam://rungameid/2310")});
    ASSERT_EQ(gameReports.size(), 1);
    EXPECT_EQ(gameReports.first().value(QStringLiteral("display_mode")), QStringLiteral("2D"));
    EXPECT_EQ(gameReports.first().value(QStringLiteral("game_category")), QStringLiteral("Modded"))
        << "the mod is installed; only its placement failed";
    EXPECT_EQ(gameReports.first().value(QStringLiteral("mod_version")), QStringLiteral("3"));
}

TEST_F(GamingManagerTest, StartsThatDoNotGoThrough) {
    // With no launch command, nothing happens at all: no registration, no launch, no report and no
    // files.
    GameVO noCommand = vo(101);
    noCommand.launchCmd.reset();
    EXPECT_EQ(await(gaming->startGame(noCommand)), GameStart{});
    EXPECT_TRUE(monitorCalls.empty());
    EXPECT_TRUE(launches.isEmpty());
    EXPECT_TRUE(gameReports.isEmpty());
    EXPECT_FALSE(modPlaced(QStringLiteral("Foo")));

    monitorRefuses = true;
    // When the monitor refuses the registration, startGame throws before it places files, records
    // the game or launches it.
    EXPECT_THROW(await(gaming->startGame(vo(101))), PlaywatchError);
    EXPECT_EQ(monitorCalls.size(), 1u);
    EXPECT_EQ(dxgi(QStringLiteral("Foo")), kUsersDxgi) << "a failed registration leaves no files";
    EXPECT_TRUE(gaming->runningGames().isEmpty());
    EXPECT_TRUE(launches.isEmpty());
    EXPECT_TRUE(gameReports.isEmpty());

    monitorRefuses = false;
    // A refused launch returns the default GameStart but keeps the game registered and reported.
    launchAccepted = false;
    EXPECT_EQ(await(gaming->startGame(vo(101))), GameStart{});
    EXPECT_TRUE(gaming->runningGames().contains(QStringLiteral("steam_2310")));
    EXPECT_EQ(gameReports.size(), 1) << "a refused launch is still reported";
}

TEST_F(GamingManagerTest, AnEndedGameIsForgottenAndItsFilesLeave) {
    EXPECT_TRUE(await(gaming->startGame(vo(101))).launched);
    EXPECT_TRUE(await(gaming->startGame(vo(102))).launched);
    ASSERT_TRUE(modPlaced(QStringLiteral("Foo")));
    ASSERT_TRUE(modPlaced(QStringLiteral("Bar")));

    // Foo's entry with state 4 keeps it. Bar's entry with state 5 ends it: Bar's dll goes back to
    // the user's and its entry leaves the map.
    send(EncodableMap{{"steam_2310", status(4, "steam_2310")}, {"steam_4420", status(5, "steam_4420")}});
    EXPECT_TRUE(eventually([this] { return dxgi(QStringLiteral("Bar")) == kUsersDxgi; }));
    EXPECT_EQ(gaming->runningGames().keys(), QStringList{QStringLiteral("steam_2310")});
    EXPECT_TRUE(modPlaced(QStringLiteral("Foo")));

    // Bar starts again; the monitor's next message, caused by Foo, still lists it as registered.
    EXPECT_TRUE(await(gaming->startGame(vo(102))).launched);
    // State 0 for Bar leaves the restarted Bar running and its mod placed.
    send(EncodableMap{{"steam_2310", status(4, "steam_2310")}, {"steam_4420", status(0, "steam_4420")}});
    EXPECT_EQ(gaming->runningGames().size(), 2);
    EXPECT_TRUE(modPlaced(QStringLiteral("Bar")));

    // One bad entry drops the whole message.
    const auto before = gaming->runningGames();
    // Foo's state 5 alone would end it, but Bar's state 7 in the same message voids the whole
    // message. The next line does the same with a timestamp that cannot be parsed.
    send(EncodableMap{{"steam_2310", status(5, "steam_2310")}, {"steam_4420", status(7, "steam_4420")}});
    send(EncodableMap{{"steam_2310", status(5, "steam_2310", "yesterday")}});
    EXPECT_EQ(gaming->runningGames(), before);
    EXPECT_TRUE(modPlaced(QStringLiteral("Foo")));

    // A null "processId" and a key the manager does not know are fine.
    EncodableMap exited = *status(5, "steam_2310").getIf<EncodableMap>();
    for (auto &[key, value] : exited) {
        if (key == EncodableValue("processId")) {
            value = EncodableValue();
        }
    }
    send(EncodableMap{{"vortia_9", status(5, "vortia_9")}, {"steam_2310", exited}});
    EXPECT_TRUE(eventually([this] { return dxgi(QStringLiteral("Foo")) == kUsersDxgi; }));
    EXPECT_EQ(gaming->runningGames().keys(), QStringList{QStringLiteral("steam_4420")});
}

TEST_F(GamingManagerTest, ASteamGameRunningAcrossARestartKeepsItsFilesUntilTheMonitorSeesItEnd) {
    placeMod(101);
    placeMod(102);
    // The registry value says the game with platform id 2310 is running while the manager
    // restarts.
    prefix.addUserRegistryKeys(QStringLiteral("[Software\\\\Valve\\\\Steam\\\\Apps\\\\2310] 1700000000\n"
                                              "\"Running\"=dword:00000001\n"));
    // The application quits while Foo runs and starts again, once Bar's launch would have
    // started it.
    gaming.reset();
    *sink = nullptr;
    // Moves the test clock on by launchTimeLimit, so the restart comes after the launch window the
    // earlier placements had.
    now += launchTimeLimit().count();
    startedWithFiles();
    // Cleared so that only the restart's own registrations are counted.
    monitorCalls.clear();
    startedGaming();
    ASSERT_TRUE(eventually([this] { return *sink != nullptr; }));
    connect();

    EXPECT_TRUE(modPlaced(QStringLiteral("Foo"))) << "the running game keeps its mod";
    EXPECT_EQ(dxgi(QStringLiteral("Bar")), kUsersDxgi) << "the game that does not run is cleaned";
    ASSERT_EQ(monitorCalls.size(), 1u);
    EXPECT_EQ(monitorCalls[0].method, "addGame");
    EXPECT_EQ(monitorCalls[0].arguments,
              EncodableValue(EncodableMap{
                  {"platform", int32_t{1}}, {"gameId", "steam_2310"}, {"exeName", std::string()}}));
    EXPECT_TRUE(gaming->runningGames().isEmpty());

    send(EncodableMap{{"steam_2310", status(4, "steam_2310")}});
    EXPECT_TRUE(modPlaced(QStringLiteral("Foo")));
    // Steam's value says the game ended, as the monitor saw it.
    QFile::remove(prefix.root() + QStringLiteral("/user.reg"));
    prefix.addUserRegistryKeys(QStringLiteral("[Software\\\\Valve\\\\Steam\\\\Apps\\\\2310] 1700000000\n"
                                              "\"Running\"=dword:00000000\n"));
    send(EncodableMap{{"steam_2310", status(5, "steam_2310")}});
    EXPECT_TRUE(eventually([this] { return dxgi(QStringLiteral("Foo")) == kUsersDxgi; }));
    EXPECT_TRUE(eventually([this] { return repo->placementsLeftRunning().isEmpty(); }));
    EXPECT_FALSE(QFileInfo::exists(install(QStringLiteral("Foo")) + QStringLiteral("/modVersion.st")));
    // Once the end is seen, the placement record, the version file and the addon folder are all
    // gone.
    EXPECT_FALSE(QFileInfo::exists(modFolder(QStringLiteral("Foo")) + QStringLiteral("/addon")));
}

// A second "Launch Game" while the game runs starts a second copy of it (the demo launcher does,
// a real launcher or the user may too): the first copy's end leaves the mod to the second, and
// the repository's checks settle it once that one has ended as well.
TEST_F(GamingManagerTest, AGameEndLeavesTheModToASecondCopyStillRunning) {
    // The copies are real processes; the repository's checks are run by the test.
    prefix.env().unset("STELO_SYSROOT");
    // The manager restarts with recordPlannedChecks set, so delayed checks collect in planned and
    // the test runs them by hand.
    gaming.reset();
    *sink = nullptr;
    recordPlannedChecks = true;
    startedWithFiles();
    startedGaming();
    ASSERT_TRUE(eventually([this] { return *sink != nullptr; }));
    connect();

    EXPECT_TRUE(await(gaming->startGame(vo(101))).launched);
    // Game 101 is started a second time while the first copy runs; after one end the map no longer
    // holds it.
    EXPECT_TRUE(await(gaming->startGame(vo(101))).launched) << "the second Launch Game";
    ASSERT_TRUE(modPlaced(QStringLiteral("Foo")));
    std::optional<test::SleepingProcess> second;
    // A real process with its executable inside the mod folder stands for the second copy.
    second.emplace(test::SleepingProcess::Options{
        modFolder(QStringLiteral("Foo")), QStringLiteral("C:\\Games\\Foo\\bin\\Foo.exe"), prefix.root()});

    // The first copy ends.
    send(EncodableMap{{"steam_2310", status(5, "steam_2310")}});
    // The first copy's end leaves one placement marked as still running and plans exactly one
    // check after runningGameRecheck.
    ASSERT_TRUE(eventually([this] { return repo->placementsLeftRunning().size() == 1; }));
    EXPECT_TRUE(modPlaced(QStringLiteral("Foo"))) << "the first copy's end pulled the mod from the second";
    EXPECT_TRUE(gaming->runningGames().isEmpty());
    ASSERT_EQ(planned.size(), 1);
    EXPECT_EQ(planned.first().delay, runningGameRecheck());
    // Moves the clock on by the check's delay, runs the check, and waits until it has planned the
    // next one or nothing is left running.
    const auto runPlannedCheck = [this] {
        now += planned.first().delay.count();
        planned.takeFirst().run();
        return eventually([this] { return !planned.isEmpty() || repo->placementsLeftRunning().isEmpty(); });
    };
    // While the second copy lives, the check keeps the mod and plans another check.
    ASSERT_TRUE(runPlannedCheck());
    EXPECT_TRUE(modPlaced(QStringLiteral("Foo"))) << "a check pulled the mod from the second copy";

    // The second copy ends: the next check takes the mod out and puts every user byte back.
    second.reset();
    // Once the second copy has ended, the check leaves only the user's dll, removes the version
    // file and the journal, and plans nothing more.
    ASSERT_TRUE(runPlannedCheck());
    EXPECT_TRUE(repo->placementsLeftRunning().isEmpty());
    EXPECT_TRUE(planned.isEmpty());
    EXPECT_EQ(test::filesBelow(modFolder(QStringLiteral("Foo"))),
              (QMap<QString, QByteArray>{{QStringLiteral("dxgi.dll"), kUsersDxgi}}));
    EXPECT_FALSE(QFileInfo::exists(install(QStringLiteral("Foo")) + QStringLiteral("/modVersion.st")));
    EXPECT_FALSE(QFileInfo::exists(modDownloadDir(101) + QLatin1Char('/') + kModJournalName));
}

TEST_F(GamingManagerTest, ModFilesForOneGame) {
    // Adding and deleting act only on the named game: Bar stays untouched. For game 555, which has
    // no mod installed and no stored row, both calls return false.
    EXPECT_TRUE(await(repo->addModFileForGame(101)));
    EXPECT_TRUE(modPlaced(QStringLiteral("Foo")));
    EXPECT_FALSE(modPlaced(QStringLiteral("Bar")));
    EXPECT_TRUE(await(repo->deleteModFileForGame(101)));
    EXPECT_EQ(dxgi(QStringLiteral("Foo")), kUsersDxgi);

    EXPECT_FALSE(await(repo->addModFileForGame(555))) << "not installed";
    EXPECT_FALSE(await(repo->deleteModFileForGame(555))) << "no stored row";
}

} // namespace
} // namespace stelo

/*
 * Checks the SupportGames functions on hand-built inputs, with no database or network. Each test
 * builds list entries with steamEntry, library apps with app and stored rows with row. It passes
 * them through installed3DGamesInfo, which pairs rows with matching apps, and then through
 * allSupportGames, notSupportGames or supportGameVO, which turn entries and apps into GameVO view
 * records. ModProgressLists carries the operations in progress into allSupportGames and can change
 * the states it reports. The last test hands a GameVO to a QML engine to check how its fields read
 * there.
 */
#include "manager/mod/list/stelo_game_bean_ext.h"
#include "manager/mod/state/support_games.h"

#include "support/qt_printers.h"

#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// Builds a Steam list entry with mod file version 4 and showTag 3. The cases below depend on these
// numbers: a row with modVersion 3 reads as steloNeedUpdate because 3 is below 4.
SteloGameBean steamEntry(qint64 id, const QString &steamId) {
    SteloGameBean entry;
    entry.id = id;
    entry.name = QStringLiteral("Game %1").arg(id);
    entry.platforms = {1};
    entry.gameType = 1;
    entry.gameSource = 1;
    SteamConfig config;
    config.steamId = steamId;
    config.modRelativePath = QStringLiteral("Dir");
    config.showTag = 3;
    entry.steamConfig = config;
    entry.modFile = ModFile{4, QStringLiteral("md5"), QStringLiteral("http://h/m.zip")};
    return entry;
}

// Builds a library app whose appId is also the launcher game id. Every optional field is filled,
// so the fallback checks can tell a value that came from the list from one that came from the app.
LocalAppPtr app(qint64 platformType, const QString &appId) {
    auto local = std::make_shared<LocalApp>(appId, QStringLiteral("App ") + appId, QString());
    local->platformType = platformType;
    local->launchCmd = QStringLiteral("steam://rungameid/") + appId;
    local->imageUri = QStringLiteral("cover.jpg");
    local->bgImageUri = QStringLiteral("bg.jpg");
    local->addTimeMillis = 1234;
    local->exeBaseName = QStringLiteral("game.exe");
    local->iconPath = QStringLiteral("icon.ico");
    return local;
}

// Builds a stored row through toDao, so its versions start equal to the entry's and an untouched
// row counts as current. Cases then change single fields.
SteloGameDaoPtr row(const SteloGameBean &entry) {
    return std::make_shared<SteloGameDao>(SteloGameBeanExt::toDao(entry));
}

// Each case is one list entry, an optional installed app, an optional stored row and the kinds of
// operation in progress. The expected states show which rule wins when several apply.
TEST(SupportGames, StatesFollowTheirRuleOrder) {
    struct Case {
        const char *name;
        std::function<void(SteloGameBean &)> entry;
        bool installed;
        std::function<void(SteloGameDao &)> row; // null: no stored row
        QList<ModProgress> progress;
        SteloState modState;
        ConfigState configState;
        PreferMode preferMode;
    };
    // The two do-nothing lambdas: none keeps the entry as steamEntry builds it, and stored still
    // asks for a row but leaves it as toDao made it.
    const auto none = [](SteloGameBean &) {
    };
    const auto stored = [](SteloGameDao &) {
    };
    // Turns on a config file at version 2. A row with configVersion below 2 then reads as
    // needUpdate, and a row with no configStateCode reads as configError.
    const auto withConfig = [](SteloGameBean &entry) {
        entry.useConfigFile = true;
        entry.configFile = ConfigFile{2, QString(), QStringLiteral("http://h/c")};
    };
    // The later cases fix the order of precedence. Mod progress picks updating over reinstalling
    // over installing, and config progress does the same. Game type 2 never needs a config.
    const QList<Case> cases{
        {"not installed",
         none,
         false,
         nullptr,
         {},
         SteloState::appNotInstall,
         ConfigState::needNotConfig,
         PreferMode::mode3D},
        {"installed app without row, tutorial",
         [](SteloGameBean &e) { e.tutorialUrl = QStringLiteral("t"); },
         true,
         nullptr,
         {},
         SteloState::steloNotInstall,
         ConfigState::manualInstall,
         PreferMode::mode3D},
        {"row not selected counts as none",
         withConfig,
         false,
         stored,
         {},
         SteloState::appNotInstall,
         ConfigState::notInstall,
         PreferMode::mode3D},
        {"installed and current",
         withConfig,
         true,
         [](SteloGameDao &r) { r.configStateCode = 0; },
         {},
         SteloState::steloInstalled,
         ConfigState::installed,
         PreferMode::mode3D},
        {"older mod, no config state code",
         withConfig,
         true,
         [](SteloGameDao &r) { r.modVersion = 3; },
         {},
         SteloState::steloNeedUpdate,
         ConfigState::configError,
         PreferMode::mode3D},
        {"newer config file whatever the code",
         withConfig,
         true,
         [](SteloGameDao &r) {
             // Version 1 is below the entry's config version 2, so the result is needUpdate even
             // though the state code is nonzero.
             r.configVersion = 1;
             r.configStateCode = 5;
         },
         {},
         SteloState::steloInstalled,
         ConfigState::needUpdate,
         PreferMode::mode3D},
        {"absent versions count as 0",
         [](SteloGameBean &e) { e.modFile.reset(); },
         true,
         [](SteloGameDao &r) {
             // With the version absent on both the entry and the row, 0 against 0 counts as
             // current. prefer3D false turns into mode2D.
             r.modVersion.reset();
             r.prefer3D = false;
         },
         {},
         SteloState::steloInstalled,
         ConfigState::needNotConfig,
         PreferMode::mode2D},
        {"updating wins",
         none,
         true,
         [](SteloGameDao &r) { r.modVersion = 3; },
         {ModProgress::installingMods, ModProgress::updatingMods, ModProgress::reinstallingMods},
         SteloState::steloUpdating,
         ConfigState::needNotConfig,
         PreferMode::mode3D},
        {"reinstalling before installing",
         none,
         true,
         stored,
         {ModProgress::installingMods, ModProgress::reinstallingMods},
         SteloState::steloReinstalling,
         ConfigState::needNotConfig,
         PreferMode::mode3D},
        {"installing without app",
         withConfig,
         false,
         nullptr,
         {ModProgress::installingMods, ModProgress::installingConfigs},
         SteloState::steloInstalling,
         ConfigState::installing,
         PreferMode::mode3D},
        {"config updating before reinstalling",
         withConfig,
         true,
         stored,
         {ModProgress::reinstallingConfigs, ModProgress::updatingConfigs},
         SteloState::steloInstalled,
         ConfigState::updating,
         PreferMode::mode3D},
        {"config reinstalling before installing",
         withConfig,
         true,
         stored,
         {ModProgress::installingConfigs, ModProgress::reinstallingConfigs},
         SteloState::steloInstalled,
         ConfigState::reinstalling,
         PreferMode::mode3D},
        {"origin3D needs no config even while installing",
         [](SteloGameBean &e) { e.gameType = 2; },
         true,
         stored,
         {ModProgress::installingConfigs},
         SteloState::steloInstalled,
         ConfigState::needNotConfig,
         PreferMode::mode3D},
        {"row without config file, tutorial",
         [](SteloGameBean &e) { e.tutorialUrl = QStringLiteral("t"); },
         true,
         [](SteloGameDao &r) { r.prefer3D = true; },
         {},
         SteloState::steloInstalled,
         ConfigState::manualInstall,
         PreferMode::mode3D},
    };
    // Each case runs on a fresh entry. SCOPED_TRACE names the case when an expectation fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses game 7 with launcher id 570. Only an app of platform type 3 with that id
        // matches it.
        SteloGameBean entry = steamEntry(7, QStringLiteral("570"));
        c.entry(entry);
        const LocalAppList apps = c.installed ? LocalAppList{app(3, QStringLiteral("570"))} : LocalAppList{};
        SteloGameDaoList rows;
        // The row is built from the entry after the case has changed it, so a change such as
        // withConfig reaches the row as well.
        if (c.row) {
            SteloGameDaoPtr stored = row(entry);
            c.row(*stored);
            rows.append(stored);
        }
        ModProgressLists progress;
        // add records the entry under each kind. The order of kinds in the list does not decide
        // which one wins; the cases above show that.
        for (ModProgress kind : c.progress) {
            progress.add(kind, entry);
        }
        // A row without its app gets no pair. That is why the "row not selected" case reads as
        // appNotInstall even though a row exists.
        const InstalledGameList installed = SupportGames::installed3DGamesInfo(rows, apps);
        const GameVOList games = SupportGames::allSupportGames(SteloList{{entry}}, apps, installed, progress);
        ASSERT_EQ(games.size(), 1);
        const GameVO &vo = games.first();
        EXPECT_EQ(vo.modState, c.modState) << enumText(vo.modState).toStdString();
        EXPECT_EQ(vo.configState, c.configState) << enumText(vo.configState).toStdString();
        EXPECT_EQ(vo.preferMode, c.preferMode);
        EXPECT_EQ(vo.appId.has_value(), c.installed);
        // installedModVersion is present only when the case has an app and a row that still
        // carries a mod version.
        EXPECT_EQ(vo.installedModVersion.has_value(), c.installed && c.row && rows.first()->modVersion);
    }
}

TEST(SupportGames, ViewRecordFieldsAndFallbacks) {
    SteloGameBean entry = steamEntry(7, QStringLiteral("570"));
    entry.coverImageUrl = QStringLiteral("list-cover.jpg");
    entry.tutorialUrl = QStringLiteral("t");
    const LocalAppPtr installed = app(3, QStringLiteral("570"));
    SteloGameDaoPtr stored = row(entry);
    stored->modVersion = 2;
    stored->configStateCode = 9;
    // supportGameVO takes the entry, the app and the row directly, with no progress.
    const GameVO vo = SupportGames::supportGameVO(entry, installed.get(), stored.get(), {});
    EXPECT_TRUE(vo.isSupport);
    EXPECT_EQ(vo.gameId, 7);
    EXPECT_EQ(vo.platformGameId, QStringLiteral("570"));
    EXPECT_EQ(vo.platformGameSubId, std::nullopt);
    EXPECT_EQ(vo.platform, GamePlatformType::steam);
    EXPECT_EQ(vo.source, GameSource::official);
    EXPECT_EQ(vo.type, GameType::mod3D);
    // modVersion comes from the list entry (4), and installedModVersion comes from the row (2).
    EXPECT_EQ(vo.modVersion, 4);
    EXPECT_EQ(vo.installedModVersion, 2);
    EXPECT_EQ(vo.configStateCode, 9);
    EXPECT_EQ(vo.launchCmd, installed->launchCmd);
    // The list's cover wins over the app's cover.jpg, while the background comes from the app.
    // iconPath stays empty for a supported game even though the app has one.
    EXPECT_EQ(vo.coverImageUrl, QStringLiteral("list-cover.jpg"));
    EXPECT_EQ(vo.backgroundImageUrl, QStringLiteral("bg.jpg"));
    EXPECT_EQ(vo.addTimeMillis, 1234);
    EXPECT_EQ(vo.iconPath, std::nullopt);
    EXPECT_EQ(vo.exeBaseName, QStringLiteral("game.exe"));
    EXPECT_EQ(vo.showTag, 3);

    // With no app and no row, addTimeMillis falls back to -1 and the fields that only an app can
    // give are nullopt.
    const GameVO alone = SupportGames::supportGameVO(entry, nullptr, nullptr, {});
    EXPECT_EQ(alone.addTimeMillis, -1);
    EXPECT_EQ(alone.backgroundImageUrl, std::nullopt);
    EXPECT_EQ(alone.launchCmd, std::nullopt);
}

// Matching uses the launcher type as well as the id, so an app of type 5 with id 570 never matches
// this Steam entry.
TEST(SupportGames, EntriesAndRowsPairOnlyWithGamesOfTheirLauncher) {
    const SteloGameBean steam = steamEntry(7, QStringLiteral("570"));
    const LocalAppPtr vortiaGame = app(5, QStringLiteral("570"));
    const LocalAppPtr steamGame = app(3, QStringLiteral("570"));
    EXPECT_FALSE(SupportGames::matchGameBean(*vortiaGame, steam));
    EXPECT_TRUE(SupportGames::matchGameBean(*steamGame, steam));

    const SteloGameDaoList rows{row(steam)};
    const InstalledGameList pairs = SupportGames::installed3DGamesInfo(rows, {vortiaGame, steamGame});
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs.first().second, steamGame);

    // With only the other launcher's app installed, the entry reads as not installed even though a
    // row exists for it.
    const GameVOList onlyVortia = SupportGames::allSupportGames(
        SteloList{{steam}}, {vortiaGame}, SupportGames::installed3DGamesInfo(rows, {vortiaGame}), {});
    EXPECT_EQ(onlyVortia.first().modState, SteloState::appNotInstall);
    // notSupportGames keeps only the apps that match no entry; here that is the type 5 app, shown
    // as vortia.
    const GameVOList notSupported =
        SupportGames::notSupportGames(SteloList{{steam}}, {vortiaGame, steamGame});
    ASSERT_EQ(notSupported.size(), 1);
    EXPECT_EQ(notSupported.first().platform, GamePlatformType::vortia);
}

TEST(SupportGames, NotSupportedGamesAndOfflineRows) {
    const LocalAppPtr epic = app(4, QStringLiteral("fn"));
    const LocalAppPtr local = app(1, QStringLiteral("C:/x.exe"));
    local->addTimeMillis.reset();
    // With no list at all, every library app counts as not supported. Each record gets gameId -1,
    // no prefer mode and the app's icon.
    const GameVOList withoutList = SupportGames::notSupportGames(std::nullopt, {epic, local});
    ASSERT_EQ(withoutList.size(), 2);
    const GameVO &vo = withoutList.first();
    EXPECT_FALSE(vo.isSupport);
    EXPECT_EQ(vo.gameId, -1);
    EXPECT_EQ(vo.name, epic->appName);
    EXPECT_EQ(vo.platform, GamePlatformType::epic);
    EXPECT_EQ(vo.platformGameSubId, QString());
    EXPECT_EQ(vo.modState, SteloState::steloNotInstall);
    EXPECT_EQ(vo.configState, ConfigState::notInstall);
    EXPECT_EQ(vo.preferMode, std::nullopt);
    EXPECT_EQ(vo.iconPath, QStringLiteral("icon.ico"));
    EXPECT_EQ(vo.showTag, 0);
    // The test expects platform type 1 to read as unknown and a missing addTimeMillis to read as
    // -1.
    EXPECT_EQ(withoutList.last().platform, GamePlatformType::unknown);
    EXPECT_EQ(withoutList.last().addTimeMillis, -1);
    // With no list there are no supported games, whatever the library holds.
    EXPECT_TRUE(SupportGames::allSupportGames(std::nullopt, {epic}, {}, {}).isEmpty());

    const SteloList list{{steamEntry(1, QStringLiteral("1")), steamEntry(2, QStringLiteral("2"))}};
    const SteloGameDaoList rows{row(steamEntry(2, QStringLiteral("2"))),
                                row(steamEntry(3, QStringLiteral("3")))};
    // offlineRows keeps the rows whose game id is not in the list: id 2 is listed, id 3 is not.
    const SteloGameDaoList offline = SupportGames::offlineRows(list, rows);
    ASSERT_EQ(offline.size(), 1);
    EXPECT_EQ(offline.first()->gameId, 3);
}

TEST(SupportGames, InProgressListsCopyOnChangeAndDropEveryEntryOfAnId) {
    ModProgressLists progress;
    const SteloGameBean entry = steamEntry(7, QStringLiteral("570"));
    progress.add(ModProgress::updatingMods, entry);
    // list returns a copy: the two adds below leave before at one entry.
    const QList<SteloGameBean> before = progress.list(ModProgress::updatingMods);
    progress.add(ModProgress::updatingMods, entry);
    progress.add(ModProgress::updatingMods, steamEntry(8, QStringLiteral("8")));
    EXPECT_EQ(before.size(), 1);
    EXPECT_TRUE(progress.contains(ModProgress::updatingMods, 7));
    EXPECT_FALSE(progress.contains(ModProgress::installingMods, 7));
    // remove drops every entry with id 7, including the one added twice, and keeps entry 8.
    progress.remove(ModProgress::updatingMods, 7);
    EXPECT_FALSE(progress.contains(ModProgress::updatingMods, 7));
    EXPECT_EQ(progress.list(ModProgress::updatingMods).size(), 1);
}

TEST(SupportGames, ViewRecordsReachQmlAsValuesWithEnumNames) {
    SteloGameBean entry = steamEntry(7, QStringLiteral("570"));
    const GameVOList games =
        SupportGames::allSupportGames(SteloList{{entry}}, {app(3, QStringLiteral("570"))}, {}, {});
    QQmlEngine engine;
    // The enum fields read as their names in QML, and an empty optional reads as null.
    engine.rootContext()->setContextProperty(QStringLiteral("game"), QVariant::fromValue(games.first()));
    const auto evaluate = [&engine](const QString &expression) {
        QQmlExpression qml(engine.rootContext(), nullptr, expression);
        return qml.evaluate();
    };
    EXPECT_EQ(evaluate(QStringLiteral("game.modState")).toString(), QStringLiteral("steloNotInstall"));
    EXPECT_EQ(evaluate(QStringLiteral("game.platform")).toString(), QStringLiteral("steam"));
    EXPECT_EQ(evaluate(QStringLiteral("game.preferMode")).toString(), QStringLiteral("mode3D"));
    EXPECT_EQ(evaluate(QStringLiteral("game.gameId")).toInt(), 7);
    EXPECT_TRUE(evaluate(QStringLiteral("game.installedModVersion === null")).toBool());
    // modStateText must match the text that stateName gives for the same state.
    EXPECT_EQ(evaluate(QStringLiteral("game.modStateText")).toString(),
              SteloStateExt::stateName(SteloState::steloNotInstall));
}

} // namespace
} // namespace stelo

/*
 * Joins the mod list, the stored rows and the selected installed games by a key made of the
 * launcher and the launcher-side game id. It then derives each entry's mod and configuration
 * state. Lookups go through hash tables built once per call, keeping the first app or row for each
 * key. The in-progress lists are turned into id sets once per computation. buildVO is the single
 * place a supported record is filled, and both allSupportGames and supportGameVO go through it.
 */
#include "manager/mod/state/support_games.h"

#include "manager/mod/list/stelo_game_bean_ext.h"

#include <QHash>
#include <QSet>

#include <array>

namespace stelo {
namespace {

// A game on one launcher: the launcher (as GamePlatformType) and its id there.
using GameKey = QPair<int, QString>;

// The LocalApp number is translated first so that an app key can equal an entry or row key of the
// same launcher. An app with an unrecognised launcher gets unknown, which never equals a row key
// because rowKey refuses unknown.
GameKey appKey(const LocalApp &app) {
    return {static_cast<int>(gamePlatformOfLocalApp(app.platformType)), app.appId};
}

// An entry without platform information has no key and so pairs with no installed game.
std::optional<GameKey> entryKey(const SteloGameBean &entry) {
    const auto info = SteloGameBeanExt::gamePlatformInfo(entry);
    if (!info) {
        return std::nullopt;
    }
    return GameKey{static_cast<int>(SteloGameBeanExt::gamePlatform(entry)), info->platformGameId};
}

// The stored number goes through the checked index, so out-of-range values become unknown. A row
// with an unknown launcher or no id has no key. For example, platformType 1 with id "123" gives
// (steam, "123").
std::optional<GameKey> rowKey(const SteloGameDao &row) {
    const auto platform = enumFromIndex<GamePlatformType>(row.platformType);
    if (!row.platformGameId || platform == GamePlatformType::unknown) {
        return std::nullopt;
    }
    return GameKey{static_cast<int>(platform), *row.platformGameId};
}

// The membership of every in-progress list, as id sets.
struct ProgressIds {
    // Copies every list's ids once, so each entry's state tests membership by hash lookup instead
    // of scanning the lists.
    explicit ProgressIds(const ModProgressLists &progress) {
        for (ModProgress kind : kAllModProgress) {
            sets.at(static_cast<std::size_t>(kind)) = progress.ids(kind);
        }
    }
    bool contains(ModProgress kind, qint64 id) const {
        return sets.at(static_cast<std::size_t>(kind)).contains(id);
    }

    std::array<QSet<qint64>, kAllModProgress.size()> sets;
};

// When a game sits in several lists, updating wins over reinstalling, which wins over installing.
// The stored row and the app decide only when no mod operation is in progress.
SteloState modState(const SteloGameBean &entry, const LocalApp *app, const SteloGameDao *row,
                    const ProgressIds &progress) {
    if (progress.contains(ModProgress::updatingMods, entry.id)) {
        return SteloState::steloUpdating;
    }
    if (progress.contains(ModProgress::reinstallingMods, entry.id)) {
        return SteloState::steloReinstalling;
    }
    if (progress.contains(ModProgress::installingMods, entry.id)) {
        return SteloState::steloInstalling;
    }
    // With no stored row, the state is steloNotInstall if the game is installed and appNotInstall
    // if it is not.
    if (row == nullptr) {
        return app != nullptr ? SteloState::steloNotInstall : SteloState::appNotInstall;
    }
    // A missing mod file counts as version 0. For example, a row at version 3 against list version
    // 5 gives steloNeedUpdate. Version 5 against 5, or any row against a list without a mod file,
    // gives steloInstalled.
    const qint64 listVersion = entry.modFile ? entry.modFile->version : 0;
    return row->modVersion.value_or(0) < listVersion ? SteloState::steloNeedUpdate
                                                     : SteloState::steloInstalled;
}

// An entry that uses no file but has a tutorial asks for manual setup; without one, nothing is
// needed.
ConfigState withoutConfigFile(const SteloGameBean &entry) {
    return entry.tutorialUrl ? ConfigState::manualInstall : ConfigState::needNotConfig;
}

ConfigState configState(const SteloGameBean &entry, const SteloGameDao *row, const ProgressIds &progress) {
    // Tested before the progress lists, so an origin3D game never shows a configuration operation.
    if (SteloGameBeanExt::gameType(entry) == GameType::origin3D) {
        return ConfigState::needNotConfig;
    }
    if (progress.contains(ModProgress::updatingConfigs, entry.id)) {
        return ConfigState::updating;
    }
    if (progress.contains(ModProgress::reinstallingConfigs, entry.id)) {
        return ConfigState::reinstalling;
    }
    if (progress.contains(ModProgress::installingConfigs, entry.id)) {
        return ConfigState::installing;
    }
    // An entry without a configuration file decides its state here even when a stored row exists.
    if (!entry.useConfigFile) {
        return withoutConfigFile(entry);
    }
    if (row == nullptr) {
        return ConfigState::notInstall;
    }
    const qint64 listVersion = entry.configFile ? entry.configFile->version : 0;
    if (row->configVersion.value_or(0) < listVersion) {
        return ConfigState::needUpdate;
    }
    // Only a stored code of exactly 0 counts as success; a missing code reads as -1. For example,
    // row version 2 against list version 2 gives installed with code 0 and configError with no
    // code.
    return row->configStateCode.value_or(-1) != 0 ? ConfigState::configError : ConfigState::installed;
}

// Reads an optional LocalApp field through a member pointer, giving an empty optional when there
// is no app.
template <typename T> std::optional<T> fromApp(const LocalApp *app, std::optional<T> LocalApp::*field) {
    return app != nullptr ? app->*field : std::nullopt;
}

GameVO buildVO(const SteloGameBean &entry, const LocalApp *app, const SteloGameDao *row,
               const ProgressIds &progress) {
    const auto info = SteloGameBeanExt::gamePlatformInfo(entry);
    GameVO vo;
    vo.isSupport = true;
    vo.gameId = entry.id;
    vo.name = entry.name;
    // Without platform information, both platform ids and showTag stay empty.
    if (info) {
        vo.platformGameId = info->platformGameId;
        vo.platformGameSubId = info->platformGameSubId;
        vo.showTag = info->showTag;
    }
    vo.platform = SteloGameBeanExt::gamePlatform(entry);
    vo.source = SteloGameBeanExt::gameSource(entry);
    vo.type = SteloGameBeanExt::gameType(entry);
    vo.modVersion = entry.modFile ? std::optional(entry.modFile->version) : std::nullopt;
    vo.installedModVersion = row != nullptr ? row->modVersion : std::nullopt;
    vo.useConfigFile = entry.useConfigFile;
    vo.configStateCode = row != nullptr ? row->configStateCode : std::nullopt;
    vo.modState = modState(entry, app, row, progress);
    vo.configState = configState(entry, row, progress);
    vo.appId = app != nullptr ? std::optional(app->appId) : std::nullopt;
    vo.tutorialUrl = entry.tutorialUrl;
    vo.launchCmd = fromApp(app, &LocalApp::launchCmd);
    // The entry's own images win; the app's images fill in only where the entry has none.
    vo.backgroundImageUrl =
        entry.backgroundImageUrl ? entry.backgroundImageUrl : fromApp(app, &LocalApp::bgImageUri);
    vo.coverImageUrl = entry.coverImageUrl ? entry.coverImageUrl : fromApp(app, &LocalApp::imageUri);
    vo.addTimeMillis = fromApp(app, &LocalApp::addTimeMillis).value_or(-1);
    // Only an explicit false in the row chooses 2D; no row, or an unset preference, gives mode3D.
    vo.preferMode = row != nullptr && row->prefer3D == false ? PreferMode::mode2D : PreferMode::mode3D;
    vo.exeBaseName = fromApp(app, &LocalApp::exeBaseName);
    return vo;
}

} // namespace

// The entry needs a key, and that key must equal the app's, so both the launcher and the id must
// agree.
bool SupportGames::matchGameBean(const LocalApp &app, const SteloGameBean &entry) {
    const auto key = entryKey(entry);
    return key && *key == appKey(app);
}

InstalledGameList SupportGames::installed3DGamesInfo(const SteloGameDaoList &rows, const LocalAppList &apps) {
    // Rows without a key are skipped. For duplicate keys the earliest row in list order stays,
    // because later ones fail the contains test.
    QHash<GameKey, SteloGameDaoPtr> firstRow;
    for (const SteloGameDaoPtr &row : rows) {
        if (const auto key = rowKey(*row); key && !firstRow.contains(*key)) {
            firstRow.insert(*key, row);
        }
    }
    InstalledGameList pairs;
    for (const LocalAppPtr &app : apps) {
        // value() gives a null pointer when no row has the app's key, and such an app gets no
        // pair.
        if (const SteloGameDaoPtr row = firstRow.value(appKey(*app))) {
            pairs.append({row, app});
        }
    }
    return pairs;
}

GameVO SupportGames::supportGameVO(const SteloGameBean &entry, const LocalApp *app, const SteloGameDao *row,
                                   const ModProgressLists &progress) {
    // Builds the id sets for this one entry; allSupportGames builds them once and shares them over
    // every entry.
    return buildVO(entry, app, row, ProgressIds(progress));
}

GameVOList SupportGames::allSupportGames(const std::optional<SteloList> &list, const LocalAppList &apps,
                                         const InstalledGameList &installed,
                                         const ModProgressLists &progress) {
    if (!list) {
        return {};
    }
    QHash<GameKey, const LocalApp *> firstApp;
    firstApp.reserve(apps.size());
    // Walking backwards leaves the first app of each game in the table.
    for (auto it = apps.crbegin(); it != apps.crend(); ++it) {
        firstApp.insert(appKey(**it), it->get());
    }
    QHash<qint64, const SteloGameDao *> firstRow;
    firstRow.reserve(installed.size());
    // The same reverse walk, so the earliest installed pair for each game id stays.
    for (auto it = installed.crbegin(); it != installed.crend(); ++it) {
        firstRow.insert(it->first->gameId, it->first.get());
    }
    const ProgressIds progressIds(progress);
    GameVOList games;
    games.reserve(list->games.size());
    for (const SteloGameBean &entry : list->games) {
        const auto key = entryKey(entry);
        const LocalApp *app = key ? firstApp.value(*key) : nullptr;
        // A row is looked up only after an app matched, so a stored row for a game that is not
        // installed leaves the record without a row. Pairs are keyed by the row's gameId and found
        // by the entry id.
        const SteloGameDao *row = app != nullptr ? firstRow.value(entry.id) : nullptr;
        games.append(buildVO(entry, app, row, progressIds));
    }
    return games;
}

GameVOList SupportGames::notSupportGames(const std::optional<SteloList> &list, const LocalAppList &apps) {
    // Entries without a key cover nothing; without a list, the set stays empty and every app comes
    // out uncovered.
    QSet<GameKey> covered;
    if (list) {
        for (const SteloGameBean &entry : list->games) {
            if (const auto key = entryKey(entry)) {
                covered.insert(*key);
            }
        }
    }
    GameVOList games;
    for (const LocalAppPtr &app : apps) {
        if (!covered.contains(appKey(*app))) {
            games.append(NotSupportAppExt::notSupportToVO(*app));
        }
    }
    return games;
}

// Compares each row's gameId with the entry ids. A list with no games makes every row offline.
SteloGameDaoList SupportGames::offlineRows(const SteloList &list, const SteloGameDaoList &rows) {
    QSet<qint64> listed;
    for (const SteloGameBean &entry : list.games) {
        listed.insert(entry.id);
    }
    SteloGameDaoList offline;
    for (const SteloGameDaoPtr &row : rows) {
        if (!listed.contains(row->gameId)) {
            offline.append(row);
        }
    }
    return offline;
}

} // namespace stelo

#include "ui/page/library/app_game_library_source.h"

#include "manager/auto_task/windows_auto_task.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/mod/windows_3d_mod_repo.h"
#include "manager/ota/stelo_ota.h"
#include "utils/async/run_detached.h"

namespace stelo {

AppGameLibrarySource::AppGameLibrarySource() {
    Windows3DModRepo &repo = Windows3DModRepo::getInstance();
    connect(&repo, &Windows3DModRepo::allSupportGamesChanged, this,
            &GameLibrarySource::allSupportGamesChanged);
    connect(&repo, &Windows3DModRepo::notSupportGamesChanged, this,
            &GameLibrarySource::notSupportGamesChanged);
    connect(&WindowsAutoTask::getInstance(), &WindowsAutoTask::autoLoadingChanged, this,
            &GameLibrarySource::autoLoadingChanged);
}

GameVOList AppGameLibrarySource::allSupportGames() const {
    return Windows3DModRepo::getInstance().allSupportGames();
}

GameVOList AppGameLibrarySource::notSupportGames() const {
    return Windows3DModRepo::getInstance().notSupportGames();
}

bool AppGameLibrarySource::autoLoading() const {
    return WindowsAutoTask::getInstance().autoLoading();
}

QCoro::Task<> AppGameLibrarySource::waitForLocalApps() {
    return LocalAppsRepo::getInstance().waitForDataReady();
}

QCoro::Task<bool> AppGameLibrarySource::loadingAll() {
    return LocalAppsRepo::getInstance().loadingAll();
}

QCoro::Task<ModResultEnum> AppGameLibrarySource::loadModList() {
    return Windows3DModRepo::getInstance().loadModList();
}

void AppGameLibrarySource::checkAllOta() {
    runDetached(SteloOta::getInstance().checkAllOta(), QStringLiteral("checkAllOta"));
}

QCoro::Task<ModResultEnum> AppGameLibrarySource::installMod(qint64 gameId, bool withConfig) {
    return Windows3DModRepo::getInstance().installMod(gameId, withConfig);
}

QCoro::Task<ModResultEnum> AppGameLibrarySource::reinstallMod(qint64 gameId) {
    return Windows3DModRepo::getInstance().reinstallMod(gameId);
}

QCoro::Task<ModResultEnum> AppGameLibrarySource::updateMod(qint64 gameId) {
    const ModUpdateResult result =
        co_await Windows3DModRepo::getInstance()._updateModAndReloadInternal(gameId);
    co_return result.result;
}

QCoro::Task<bool> AppGameLibrarySource::deleteMod(qint64 gameId) {
    const InstalledGameList failed = co_await Windows3DModRepo::getInstance().deleteMod(gameId);
    co_return failed.isEmpty();
}

QCoro::Task<bool> AppGameLibrarySource::reConfigGame(qint64 gameId, bool update) {
    return Windows3DModRepo::getInstance().reConfigGame(gameId, update);
}

} // namespace stelo

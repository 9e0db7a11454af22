#include "ui/page/library/app_game_library_source.h"

#include "manager/auto_task/windows_auto_task.h"
#include "manager/init/init_mgr.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/mod/windows_3d_mod_repo.h"
#include "manager/ota/stelo_ota.h"
#include "utils/async/run_detached.h"

#include <QPointer>

namespace stelo {

AppGameLibrarySource::AppGameLibrarySource()
    : AppGameLibrarySource(GameDetailServices::application()) {}

AppGameLibrarySource::AppGameLibrarySource(GameDetailServices services)
    : m_services(std::move(services)) {
    Windows3DModRepo &repo = *m_services.repo;
    connect(&repo, &Windows3DModRepo::allSupportGamesChanged, this,
            &GameLibrarySource::allSupportGamesChanged);
    connect(&repo, &Windows3DModRepo::notSupportGamesChanged, this,
            &GameLibrarySource::notSupportGamesChanged);
    connect(&WindowsAutoTask::getInstance(), &WindowsAutoTask::autoLoadingChanged, this,
            &GameLibrarySource::autoLoadingChanged);
}

GameVOList AppGameLibrarySource::allSupportGames() const {
    return m_services.repo->allSupportGames();
}

GameVOList AppGameLibrarySource::notSupportGames() const {
    return m_services.repo->notSupportGames();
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
    return m_services.repo->loadModList();
}

void AppGameLibrarySource::checkAllOta() {
    runDetached(SteloOta::getInstance().checkAllOta(), QStringLiteral("checkAllOta"));
}

bool AppGameLibrarySource::startingUp() const {
    return InitMgr::getInstance().startingUp() && !m_services.repo->dataReady();
}

QCoro::Task<ModResultEnum> AppGameLibrarySource::startUpModList() {
    // The update check is the update manager's own start-up step.
    const QPointer<Windows3DModRepo> repo = m_services.repo;
    co_await repo->waitForDataReady();
    co_return repo ? repo->lastModListResult() : ModResultEnum::jsonLoadFailed;
}

QCoro::Task<ModResultEnum> AppGameLibrarySource::installMod(qint64 gameId, bool withConfig) {
    return m_services.repo->installMod(gameId, withConfig);
}

QCoro::Task<ModResultEnum> AppGameLibrarySource::reinstallMod(qint64 gameId) {
    return m_services.repo->reinstallMod(gameId);
}

QCoro::Task<ModResultEnum> AppGameLibrarySource::updateMod(qint64 gameId) {
    const ModUpdateResult result = co_await m_services.repo->_updateModAndReloadInternal(gameId);
    co_return result.result;
}

QCoro::Task<bool> AppGameLibrarySource::deleteMod(qint64 gameId) {
    const InstalledGameList failed = co_await m_services.repo->deleteMod(gameId);
    co_return failed.isEmpty();
}

QCoro::Task<bool> AppGameLibrarySource::reConfigGame(qint64 gameId, bool update) {
    return m_services.repo->reConfigGame(gameId, update);
}

QCoro::Task<GameStart> AppGameLibrarySource::startGame(GameVO game) {
    return m_services.startGame(std::move(game));
}

} // namespace stelo

#include "ui/page/game_detail/game_detail_page_view_model.h"

#include "manager/gaming/gaming_manager.h"
#include "manager/mod/windows_3d_mod_repo.h"
#include "ui/page/game_detail/game_start_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

namespace stelo {
namespace {

const QString kPageTag = QStringLiteral("GameDetailPage");

// "modDownloadFailed" of "ModResultEnum.modDownloadFailed".
QString resultName(ModResultEnum result) {
    return toText(result).section(QLatin1Char('.'), 1);
}

bool isRemovable(SteloState state) {
    return state == SteloState::steloInstalled || state == SteloState::steloNeedUpdate;
}

} // namespace

GameDetailServices GameDetailServices::application() {
    GameDetailServices services;
    services.repo = &Windows3DModRepo::getInstance();
    services.startGame = [](GameVO game) {
        return GamingManager::getInstance().startGame(std::move(game));
    };
    return services;
}

GameDetailPageViewModel::GameDetailPageViewModel(QObject *parent)
    : GameDetailPageViewModel(GameDetailServices::application(), parent) {}

GameDetailPageViewModel::GameDetailPageViewModel(GameDetailServices services, QObject *parent)
    : BaseViewModel(parent)
    , m_services(std::move(services)) {}

GameDetailPageViewModel::~GameDetailPageViewModel() {
    QObject::disconnect(m_listener);
}

void GameDetailPageViewModel::setGameId(const QString &gameId) {
    m_route.gameId = gameId;
    emit routeChanged();
}

void GameDetailPageViewModel::setAppId(const QString &appId) {
    m_route.appId = appId;
    emit routeChanged();
}

void GameDetailPageViewModel::setPlatform(const QString &platform) {
    m_route.platform = GameDetailRoute::platformFromName(platform);
    emit routeChanged();
}

QVariant GameDetailPageViewModel::gameValue() const {
    return m_game ? QVariant::fromValue(*m_game) : QVariant::fromValue(nullptr);
}

bool GameDetailPageViewModel::fullEdition() const {
    return m_services.repo->canSelectPreferMode();
}

void GameDetailPageViewModel::init() {
    changeState(PageState::loading);
    _onGameListChanged();
    m_listener = connect(m_services.repo, &Windows3DModRepo::allSupportGamesChanged, this,
                         &GameDetailPageViewModel::_onGameListChanged);
}

void GameDetailPageViewModel::onDispose() {
    QObject::disconnect(m_listener);
}

void GameDetailPageViewModel::_onGameListChanged() {
    if (!m_route.gameId.isEmpty()) {
        m_game = GameDetailFinder::find(m_route, m_services.repo->allSupportGames(),
                                        m_services.repo->notSupportGames());
    }
    emit gameChanged();
    changeState(m_game ? PageState::normal : PageState::error);
}

QCoro::Task<QString> GameDetailPageViewModel::installModForGame(GameVO game) {
    const ModResultEnum result = co_await m_services.repo->installMod(game.gameId, true);
    co_return resultName(result);
}

QCoro::Task<bool> GameDetailPageViewModel::reInstallModForGame(GameVO game) {
    co_return co_await m_services.repo->reinstallMod(game.gameId) == ModResultEnum::success;
}

QCoro::Task<bool> GameDetailPageViewModel::updateMod(GameVO game) {
    const ModUpdateResult result = co_await m_services.repo->_updateModAndReloadInternal(game.gameId);
    co_return result.result == ModResultEnum::success;
}

QCoro::Task<bool> GameDetailPageViewModel::reConfigConfig(GameVO game) {
    co_return co_await m_services.repo->reConfigGame(game.gameId, false);
}

QCoro::Task<bool> GameDetailPageViewModel::updateConfig(GameVO game) {
    co_return co_await m_services.repo->reConfigGame(game.gameId, true);
}

QCoro::Task<bool> GameDetailPageViewModel::deleteModForGame(GameVO game) {
    if (!isRemovable(game.modState)) {
        co_return false;
    }
    const InstalledGameList failed = co_await m_services.repo->deleteMod(game.gameId);
    co_return failed.isEmpty();
}

QCoro::Task<GameStart> GameDetailPageViewModel::_startGame(GameVO game) {
    return startGameGuarded(m_services.startGame, std::move(game), kPageTag);
}

QCoro::QmlTask GameDetailPageViewModel::installModForGame(const QVariant &game) {
    return installModForGame(game.value<GameVO>());
}

QCoro::QmlTask GameDetailPageViewModel::reInstallModForGame(const QVariant &game) {
    return reInstallModForGame(game.value<GameVO>());
}

QCoro::QmlTask GameDetailPageViewModel::updateMod(const QVariant &game) {
    return updateMod(game.value<GameVO>());
}

QCoro::QmlTask GameDetailPageViewModel::reConfigConfig(const QVariant &game) {
    return reConfigConfig(game.value<GameVO>());
}

QCoro::QmlTask GameDetailPageViewModel::updateConfig(const QVariant &game) {
    return updateConfig(game.value<GameVO>());
}

QCoro::QmlTask GameDetailPageViewModel::deleteModForGame(const QVariant &game) {
    return deleteModForGame(game.value<GameVO>());
}

QCoro::QmlTask GameDetailPageViewModel::_startGame(const QVariant &game) {
    return startToastKey(_startGame(game.value<GameVO>()));
}

void GameDetailPageViewModel::setPrefer3D(const QVariant &game, bool prefer3D) {
    runDetached(m_services.repo->setGamePrefer3D(game.value<GameVO>(), prefer3D), kPageTag);
}

} // namespace stelo

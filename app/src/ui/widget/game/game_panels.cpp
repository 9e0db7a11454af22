#include "ui/widget/game/game_panels.h"

#include "manager/local_apps/local_apps_repo.h"
#include "ui/bridge/links.h"
#include "ui/bridge/platform_game_launcher.h"
#include "ui/widget/image/picture_url.h"
#include "utils/log/fe_log.h"

#include <QUrl>

namespace stelo {
namespace {

GameVO gameOf(const QVariant &game) {
    return game.value<GameVO>();
}

QCoro::Task<bool> openTutorialOf(GameVO game, bool withAddress) {
    const QString address = game.tutorialUrl.value_or(QString());
    log.d(QStringLiteral("GameSteloInfo"),
          withAddress ? QStringLiteral("onTapTips ") + address : QStringLiteral("onTapTips"));
    if (address.isEmpty()) {
        co_return false;
    }
    co_return co_await Links::open(address);
}

} // namespace

GamePanels::GamePanels(QObject *parent)
    : QObject(parent) {}

GameStatusView GamePanels::status(const QVariant &game, bool fullEdition) {
    return GameSteloStatusPresenter::present(gameOf(game), fullEdition);
}

GameInfoView GamePanels::info(const QVariant &game) {
    return GameSteloInfoPresenter::present(gameOf(game));
}

GameBasicInfoView GamePanels::basicInfo(const QVariant &game) {
    const GameVO vo = gameOf(game);
    const LocalAppPtr app = vo.appId ? LocalAppsRepo::getInstance().findSelectedAppById(*vo.appId) : nullptr;
    return GameBasicInfoPresenter::present(vo, app.get());
}

bool GamePanels::canUninstall(const QVariant &game) {
    return GameBasicInfoPresenter::canUninstall(gameOf(game).modState);
}

QString GamePanels::installFailureKey(const QVariant &resultName) {
    const QString name = resultName.toString();
    for (const ModResultEnum result : {ModResultEnum::modDownloadFailed, ModResultEnum::modInstallFailed}) {
        if (toText(result).endsWith(QLatin1Char('.') + name)) {
            return GameSteloStatusPresenter::installFailureKey(result);
        }
    }
    return {};
}

QString GamePanels::bannerSource(const QVariant &game) {
    return pictureUrl(gameOf(game).backgroundImageUrl.value_or(QString())).toString();
}

QCoro::QmlTask GamePanels::openTutorial(const QVariant &game, bool withAddress) {
    return openTutorialOf(gameOf(game), withAddress);
}

QCoro::QmlTask GamePanels::openStore(const QVariant &game) {
    return PlatformGameLauncher::launchStoreOf(gameOf(game));
}

} // namespace stelo

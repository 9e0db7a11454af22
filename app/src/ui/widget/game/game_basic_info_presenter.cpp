#include "ui/widget/game/game_basic_info_presenter.h"

#include "utils/struct/local_app_ext.h"

namespace stelo {

GameBasicInfoView GameBasicInfoPresenter::present(const GameVO &game, const LocalApp *installedApp) {
    GameBasicInfoView view;
    view.installed = game.modState != SteloState::appNotInstall;
    if (installedApp != nullptr) {
        view.channel = LocalAppExt::platformName(*installedApp);
        view.installPath = installedApp->installPath.value_or(QString());
    }
    switch (game.platform) {
    case GamePlatformType::steam:
        view.storeIcon = QStringLiteral("images/ic_steam.png");
        view.storeGlow = true;
        break;
    case GamePlatformType::epic:
        view.storeIcon = QStringLiteral("images/ic_epic.png");
        break;
    case GamePlatformType::vortia:
        view.storeIcon = QStringLiteral("images/ic_vortia.png");
        break;
    case GamePlatformType::unknown:
        break;
    }
    return view;
}

bool GameBasicInfoPresenter::canUninstall(SteloState state) {
    return static_cast<int>(state) >= static_cast<int>(SteloState::steloInstalled);
}

} // namespace stelo

#include "ui/widget/game/game_stelo_status_presenter.h"

namespace stelo {
namespace {

bool isInProgress(const GameVO &game) {
    switch (game.modState) {
    case SteloState::steloInstalling:
    case SteloState::steloUpdating:
    case SteloState::steloReinstalling:
        return true;
    default:
        break;
    }
    switch (game.configState) {
    case ConfigState::installing:
    case ConfigState::updating:
    case ConfigState::reinstalling:
        return true;
    default:
        return false;
    }
}

void setNormalStatus(GameStatusView &view, const GameVO &game) {
    const bool modUpdate = game.modState == SteloState::steloNeedUpdate;
    const bool configUpdate = game.configState == ConfigState::needUpdate;
    view.redDot = modUpdate || configUpdate;
    if (modUpdate && configUpdate) {
        view.statusKey = QStringLiteral("str_updatable_3d_quality");
    } else if (modUpdate) {
        view.statusKey = QStringLiteral("str_updatable_3d_component");
    } else if (configUpdate) {
        view.statusKey = QStringLiteral("str_updatable_quality");
    } else if (game.configState == ConfigState::configError) {
        view.statusKey = QStringLiteral("str_quality_not_completed");
    } else {
        view.statusKey = QStringLiteral("str_ready_3d");
    }
    // Without a working quality configuration the game starts only in 2D.
    const bool configMissing =
        game.configState == ConfigState::configError || game.configState == ConfigState::notInstall;
    view.launchEnabled = !configMissing || game.preferMode == PreferMode::mode2D;
}

} // namespace

GameStatusView GameSteloStatusPresenter::present(const GameVO &game, bool fullEdition) {
    GameStatusView view;
    view.preferMenu = fullEdition;
    view.prefer3D = game.preferMode == PreferMode::mode3D;
    if (!game.isSupport) {
        view.layout = QStringLiteral("unsupported");
        view.statusKey = QStringLiteral("str_game_no_3d_support");
    } else if (game.type == GameType::origin3D) {
        view.layout = game.modState == SteloState::appNotInstall ? QStringLiteral("notInstalled")
                                                                 : QStringLiteral("launch");
    } else if (game.modState == SteloState::appNotInstall) {
        view.layout = QStringLiteral("notInstalled");
    } else if (game.modState == SteloState::steloNotInstall) {
        view.layout = QStringLiteral("install");
        view.launchBesideInstall = fullEdition;
    } else if (isInProgress(game)) {
        view.layout = QStringLiteral("downloading");
        view.launchEnabled = false;
    } else {
        view.layout = QStringLiteral("normal");
        setNormalStatus(view, game);
    }
    return view;
}

QString GameSteloStatusPresenter::installFailureKey(ModResultEnum result) {
    switch (result) {
    case ModResultEnum::modDownloadFailed:
        return QStringLiteral("str_mod_download_failed");
    case ModResultEnum::modInstallFailed:
        return QStringLiteral("str_mod_install_failed");
    default:
        return {};
    }
}

QString GameSteloStatusPresenter::startFailureKey(const GameStart &start) {
    return start.modNotPlaced ? installFailureKey(ModResultEnum::modInstallFailed) : QString();
}

} // namespace stelo

#include "ui/widget/game/game_stelo_info_presenter.h"

#include "ui/theme/x_colors.h"

namespace stelo {
namespace {

bool hasTutorial(const GameVO &game) {
    return game.tutorialUrl.has_value() && !game.tutorialUrl->isEmpty();
}

// Stands for the current brand colour in the tables below.
constexpr QRgb kBrand = 0;

struct ModLook {
    const char *key;
    QRgb color;
    bool loading;
};

ModLook modLookOf(SteloState state) {
    switch (state) {
    case SteloState::appNotInstall:
    case SteloState::steloNotInstall:
        return {"str_not_installed", GameSteloInfoPresenter::red, false};
    case SteloState::steloInstalling:
        return {"str_installing", GameSteloInfoPresenter::cyan, true};
    case SteloState::steloInstalled:
        return {"str_installed", kBrand, false};
    case SteloState::steloReinstalling:
        return {"str_reinstalling", GameSteloInfoPresenter::cyan, true};
    case SteloState::steloNeedUpdate:
        return {"str_click_to_update", kBrand, false};
    case SteloState::steloUpdating:
        return {"str_updating", GameSteloInfoPresenter::cyan, true};
    }
    return {"", GameSteloInfoPresenter::white60, false};
}

QColor colorOf(QRgb color) {
    return color == kBrand ? XColors::primary() : QColor::fromRgba(color);
}

void setModState(GameInfoView &view, SteloState state) {
    const ModLook look = modLookOf(state);
    view.modStateKey = QString::fromLatin1(look.key);
    view.modStateColor = colorOf(look.color);
    view.modStateLoading = look.loading;
    view.modStateIsUpdateLink = state == SteloState::steloNeedUpdate;
    view.reinstallMod = static_cast<int>(state) >= static_cast<int>(SteloState::steloInstalled);
}

// The one chip picture that is the brand's own, recoloured to the brand theme.
constexpr const char *kBrandCheck = "images/ic_check.svg";

struct Chip {
    const char *key;
    QRgb color;
    const char *icon;
    bool tinted;
};

Chip chipOf(ConfigState state) {
    switch (state) {
    case ConfigState::needNotConfig:
        return {"str_no_config_needed", GameSteloInfoPresenter::white60, "", false};
    case ConfigState::manualInstall:
        return {"str_manual_config_needed", GameSteloInfoPresenter::white60, "", false};
    case ConfigState::notInstall:
        return {"str_not_configured", GameSteloInfoPresenter::white60, "images/ic_check_error_2.svg", false};
    case ConfigState::installing:
        return {"str_configuring", GameSteloInfoPresenter::cyan, "images/ic_refresh.svg", true};
    case ConfigState::installed:
        return {"str_auto_config_completed", kBrand, kBrandCheck, false};
    case ConfigState::configError:
        return {"str_auto_config_failed", GameSteloInfoPresenter::red, "images/ic_check_error.svg", false};
    case ConfigState::needUpdate:
        return {"str_updatable_config", kBrand, "", false};
    case ConfigState::updating:
        return {"str_updating_config", GameSteloInfoPresenter::cyan, "images/ic_refresh.svg", true};
    case ConfigState::reinstalling:
        return {"str_reconfiguring", GameSteloInfoPresenter::cyan, "images/ic_refresh.svg", true};
    }
    return {"", GameSteloInfoPresenter::white60, "", false};
}

void setChip(GameInfoView &view, const GameVO &game) {
    if (game.type == GameType::origin3D) {
        view.chipKey = QStringLiteral("str_native_3d");
        view.chipColor = QColor::fromRgba(GameSteloInfoPresenter::white60);
        return;
    }
    const Chip chip = chipOf(game.configState);
    view.chipKey = QString::fromLatin1(chip.key);
    view.chipColor = colorOf(chip.color);
    view.chipIcon = QString::fromLatin1(chip.icon);
    view.chipIconTinted = chip.tinted;
    view.chipIconBrand = view.chipIcon == QLatin1String(kBrandCheck);
    view.chipClickable = game.configState == ConfigState::needUpdate;
}

void setStateTip(GameInfoView &view, const GameVO &game) {
    switch (game.configState) {
    case ConfigState::needNotConfig:
    case ConfigState::manualInstall:
    case ConfigState::installed:
    case ConfigState::needUpdate:
        view.stateTip = true;
        break;
    case ConfigState::configError:
        view.stateTip = hasTutorial(game);
        break;
    default:
        view.stateTip = false;
        break;
    }
    if (!view.stateTip) {
        return;
    }
    if (game.type == GameType::origin3D) {
        view.tipTextKey = QStringLiteral("str_origin_3d_config_tips");
        view.tipLinkKey = QStringLiteral("str_starting_method");
        return;
    }
    switch (game.configState) {
    case ConfigState::configError:
        view.tipTextKey = GameSteloInfoPresenter::configErrorKey(game.configStateCode);
        view.tipLinkKey = QStringLiteral("str_view_solutions");
        break;
    case ConfigState::installed:
        view.tipTextKey = QStringLiteral("str_auto_quality_config");
        break;
    case ConfigState::needUpdate:
        view.tipTextKey = QStringLiteral("str_config_update_needed");
        break;
    case ConfigState::manualInstall:
        view.tipLinkKey = QStringLiteral("str_manual_config");
        break;
    default:
        view.tipTextKey = QStringLiteral("str_default_settings");
        break;
    }
}

} // namespace

GameInfoView GameSteloInfoPresenter::present(const GameVO &game) {
    GameInfoView view;
    if (!game.isSupport) {
        view.layout = QStringLiteral("none");
        return view;
    }
    view.layout = game.type == GameType::mod3D      ? QStringLiteral("mod3D")
                  : game.type == GameType::origin3D ? QStringLiteral("origin3D")
                                                    : QStringLiteral("other");
    setModState(view, game.modState);
    setChip(view, game);
    setStateTip(view, game);
    view.reinstallConfig = static_cast<int>(game.configState) >= static_cast<int>(ConfigState::installed);
    return view;
}

QString GameSteloInfoPresenter::configErrorKey(std::optional<qint64> code) {
    switch (code.value_or(0)) {
    case 1:
        return QStringLiteral("str_config_error");
    case 2:
        return QStringLiteral("str_target_dir_error");
    case 3:
        return QStringLiteral("str_config_download_failed");
    case 4:
        return QStringLiteral("str_copy_failed");
    default:
        return {};
    }
}

} // namespace stelo

/*
 * Maps a LocalApp launcher number onto GamePlatformType, and turns the two state enums into the
 * localised texts the pages show. Each text is read from the current string table on every call.
 */
#include "manager/mod/state/mod_enums.h"

#include "l10n/s.h"

namespace stelo {

GamePlatformType gamePlatformOfLocalApp(qint64 localAppPlatformType) {
    switch (localAppPlatformType) {
    case 3:
        return GamePlatformType::steam;
    case 4:
        return GamePlatformType::epic;
    case 5:
        return GamePlatformType::vortia;
    default:
        return GamePlatformType::unknown;
    }
}

QString SteloStateExt::stateName(SteloState state) {
    const S &s = S::current();
    switch (state) {
    // An entry whose game is not installed and one whose game is installed without a mod share one
    // text; only the modState name property keeps the two apart.
    case SteloState::appNotInstall:
    case SteloState::steloNotInstall:
        return s.str_not_installed();
    case SteloState::steloInstalling:
        return s.str_installing();
    case SteloState::steloInstalled:
        return s.str_installed();
    case SteloState::steloReinstalling:
        return s.str_reinstalling();
    // The need-update state shows an invitation to act rather than a status.
    case SteloState::steloNeedUpdate:
        return s.str_click_to_update();
    case SteloState::steloUpdating:
        return s.str_updating();
    }
    // The switch names every enumerator, so this empty text is reached only for a value outside
    // the enum.
    return {};
}

QString ConfigStateExt::stateName(ConfigState state) {
    const S &s = S::current();
    switch (state) {
    case ConfigState::needNotConfig:
        return s.str_no_config_needed();
    case ConfigState::manualInstall:
        return s.str_manual_config_needed();
    case ConfigState::notInstall:
        return s.str_not_configured();
    case ConfigState::installing:
        return s.str_configuring();
    case ConfigState::installed:
        return s.str_auto_config_completed();
    case ConfigState::configError:
        return s.str_auto_config_failed();
    case ConfigState::needUpdate:
        return s.str_updatable_config();
    case ConfigState::updating:
        return s.str_updating_config();
    case ConfigState::reinstalling:
        return s.str_reconfiguring();
    }
    // As with SteloState, only a value outside the enum reaches this empty text.
    return {};
}

} // namespace stelo

/*
 * Builds the view record of an installed game that the mod list does not cover. It fills only what
 * the installed game itself knows and leaves the mod-list and stored-row fields at their defaults.
 */
#include "manager/mod/state/game_vo.h"

namespace stelo {

GameVO NotSupportAppExt::notSupportToVO(const LocalApp &app) {
    GameVO vo;
    vo.isSupport = false;
    vo.gameId = -1;
    vo.name = app.appName;
    vo.platformGameId = app.appId;
    vo.platformGameSubId = QString();
    vo.platform = gamePlatformOfLocalApp(app.platformType);
    vo.modState = SteloState::steloNotInstall;
    vo.configState = ConfigState::notInstall;
    vo.appId = app.appId;
    vo.launchCmd = app.launchCmd;
    vo.backgroundImageUrl = app.bgImageUri;
    vo.coverImageUrl = app.imageUri;
    // An app with no recorded add time reads as -1, the same value GameVO starts with.
    vo.addTimeMillis = app.addTimeMillis.value_or(-1);
    vo.iconPath = app.iconPath;
    vo.exeBaseName = app.exeBaseName;
    vo.showTag = 0;
    return vo;
}

} // namespace stelo

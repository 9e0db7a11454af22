/*
 * Derives what a game card shows from a GameVO. coverKind picks the cover source, and coverSource
 * turns it into a provider URL for a local file or composed icon, the cover address itself, or an
 * empty URL for the placeholder, whose URL placeholderSource gives separately. Greying, the 3D
 * label, the badge path and the detail route follow from the game's install state, type and
 * platform; grey also feeds the provider URLs.
 */
#include "ui/page/full/game/game_card_info.h"

#include "ui/page/full/game/game_cover_provider.h"
#include "ui/router_config/route_match.h"
#include "ui/widget/image/picture_url.h"
#include "utils/windows/host_path.h"
#include "utils/windows/windows_utils.h"

namespace stelo {
namespace {

QString localFile(const QString &path) {
    // A path that WindowsUtils recognises as being on a drive is mapped with hostPath; any other
    // path passes as it is.
    return WindowsUtils::isValidWindowsDriver(path) ? hostPath(path) : path;
}

} // namespace

GameCardInfo::GameCardInfo(QObject *parent)
    : QObject(parent) {}

GameCardInfo::CoverKind GameCardInfo::coverKind(const GameVO &game) {
    const QString cover = game.coverImageUrl.value_or(QString());
    if (!cover.isEmpty()) {
        // An empty or missing cover falls through to the icon.
        return isLocalPicture(cover) ? localFile : network;
    }
    if (!game.iconPath.value_or(QString()).isEmpty()) {
        return icon;
    }
    return placeholder;
}

QUrl GameCardInfo::coverSource(const GameVO &game) {
    switch (coverKind(game)) {
    case localFile:
        return GameCoverProvider::pictureUrl(GameCoverProvider::Kind::file, grey(game),
                                             pictureUrl(*game.coverImageUrl).toLocalFile());
    case network:
        return pictureUrl(*game.coverImageUrl);
    case icon:
        return GameCoverProvider::pictureUrl(GameCoverProvider::Kind::icon, grey(game),
                                             stelo::localFile(*game.iconPath));
    case placeholder:
        break;
    }
    // The placeholder kind gets an empty URL here; the card takes placeholderSource instead.
    return {};
}

QUrl GameCardInfo::placeholderSource(const GameVO &game) {
    return GameCoverProvider::pictureUrl(GameCoverProvider::Kind::placeholder, grey(game));
}

bool GameCardInfo::grey(const GameVO &game) {
    return game.modState == SteloState::appNotInstall;
}

bool GameCardInfo::label3D(const GameVO &game) {
    // This relies on the order of SteloState: any state at or after steloInstalled counts. For
    // example, an installed origin3D game without a mod still gets the label, while a
    // not-installed one does not.
    return game.modState >= SteloState::steloInstalled ||
           (game.type == GameType::origin3D && game.modState != SteloState::appNotInstall);
}

QString GameCardInfo::platformBadge(const GameVO &game) {
    switch (game.platform) {
    case GamePlatformType::steam:
        return QStringLiteral("images/ic_platform_steam.png");
    case GamePlatformType::vortia:
        return QStringLiteral("images/ic_platform_vortia.png");
    case GamePlatformType::epic:
        return QStringLiteral("images/ic_platform_epic.png");
    case GamePlatformType::unknown:
        break;
    }
    return {};
}

QString GameCardInfo::detailLocation(const GameVO &game) {
    // A missing appId is passed as the literal text "null".
    return RouteParser::gameDetailLocation(
        QString::number(game.gameId), game.appId.value_or(QStringLiteral("null")), valueName(game.platform));
}

} // namespace stelo

#include "ui/bridge/platform_game_launcher.h"

#include "hosts_config.h"
#include "utils/async/compute.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"

#include <QRegularExpression>

namespace stelo {
namespace {

const QString kPlatformGameLauncherTag = QStringLiteral("PlatformGameLauncher");

bool isValidId(GameStore store, const QString &id) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression slug(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return (store == GameStore::steam ? digits : slug).match(id).hasMatch();
}

bool isLauncherInstalled(GameStore store) {
    switch (store) {
    case GameStore::steam:
        return WindowsAPI::isSteamInstalled();
    case GameStore::epic:
        return WindowsAPI::isEpicInstalled();
    case GameStore::vortia:
        return WindowsAPI::isVortiaInstalled();
    }
    return false;
}

} // namespace

std::optional<QString> PlatformGameLauncher::shopAddress(GameStore store, const QString &id,
                                                         bool launcherInstalled) {
    if (!isValidId(store, id)) {
        return std::nullopt;
    }
    switch (store) {
    case GameStore::steam:
        return launcherInstalled
                   ? QStringLiteral("steam://store/") + id
                   : QString::fromLatin1(hosts::steamWebStoreHost) + QStringLiteral("/app/") + id;
    case GameStore::epic:
        return launcherInstalled
                   ? QStringLiteral("com.epicgames.launcher://store/product/") + id
                   : QString::fromLatin1(hosts::epicWebStoreHost) + QStringLiteral("/store/product/") + id;
    case GameStore::vortia:
        return launcherInstalled
                   ? QStringLiteral("vortia://action=StartFor&game_id=") + id
                   : QString::fromLatin1(hosts::vortiaWebStoreHost) + QStringLiteral("/store/") + id;
    }
    return std::nullopt;
}

QCoro::Task<bool> PlatformGameLauncher::launchSteamShop(QString appId) {
    return launchShop(GameStore::steam, std::move(appId));
}

QCoro::Task<bool> PlatformGameLauncher::launchEpicShop(QString slug) {
    return launchShop(GameStore::epic, std::move(slug));
}

QCoro::Task<bool> PlatformGameLauncher::launchVortiaShop(QString gameId) {
    return launchShop(GameStore::vortia, std::move(gameId));
}

QCoro::Task<bool> PlatformGameLauncher::launchStoreOf(GameVO game) {
    switch (game.platform) {
    case GamePlatformType::steam:
        if (game.platformGameId) {
            co_return co_await launchSteamShop(*game.platformGameId);
        }
        break;
    case GamePlatformType::epic:
        if (game.platformGameId && game.platformGameSubId) {
            co_return co_await launchEpicShop(*game.platformGameSubId);
        }
        break;
    case GamePlatformType::vortia:
        if (game.platformGameId) {
            co_return co_await launchVortiaShop(*game.platformGameId);
        }
        break;
    case GamePlatformType::unknown:
        break;
    }
    co_return false;
}

QCoro::Task<bool> PlatformGameLauncher::launchShop(GameStore store, QString id) {
    if (!isValidId(store, id)) {
        // Control characters and the like stay escaped in the log line.
        const QString shown = QString::fromLatin1(id.toUtf8().toPercentEncoding(" &=?/:+"));
        log.w(kPlatformGameLauncherTag, QStringLiteral("refused to open the store of the id \"") + shown +
                                            QStringLiteral("\": not an id of that store"));
        co_return false;
    }
    // The launcher test reads the registry files: off the UI thread.
    const bool installed = co_await _compute(&isLauncherInstalled, store, QStringLiteral("storeLink"));
    const std::optional<QString> address = shopAddress(store, id, installed);
    co_return co_await WindowsAPI::launchApp(*address);
}

} // namespace stelo

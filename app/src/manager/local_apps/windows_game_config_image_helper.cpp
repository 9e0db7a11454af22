/*
 * Keeps the tile and background picture addresses of the Steam, Epic and Vortia games in step with
 * the backend. onLocalGameLoad runs _loadConfigGameImage, then records its success and time and
 * emits loadFinished. _loadConfigGameImage asks the backend for keys "<platform word>|<appId>" and
 * waits until the library's running merge has ended. It then writes the answer into the list's
 * shared LocalApp objects, and merges and reloads only when that list is still the library's
 * current scan. The OwnerGuard ends any await quietly once the helper is gone.
 */
#include "manager/local_apps/windows_game_config_image_helper.h"

#include "manager/business/business_api.h"
#include "manager/local_apps/local_apps_repo.h"
#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"

#include <QDateTime>
#include <QStringList>

namespace stelo {
namespace {

const QString kWindowsGameConfigImageHelperTag = QStringLiteral("WindowsGameConfigImageHelper");

QString orNull(const std::optional<QString> &text) {
    return text ? *text : QStringLiteral("null");
}

QString gameKey(const LocalApp &app) {
    // For example, a Steam game with appId "730" becomes "steam|730"; the backend's answer is
    // looked up by this same key.
    return WindowsGameConfigImageHelper::platformWord(app.platformType) + QLatin1Char('|') + app.appId;
}

} // namespace

WindowsGameConfigImageHelper::WindowsGameConfigImageHelper(LocalAppsRepo &library,
                                                           ConfigImageServices services)
    : m_library(library)
    , m_services(std::move(services)) {}

QString WindowsGameConfigImageHelper::platformWord(qint64 platformType) {
    switch (platformType) {
    case 3:
        return QStringLiteral("steam");
    case 4:
        return QStringLiteral("epic");
    case 5:
        return QStringLiteral("vortia");
    default:
        return {};
    }
}

qint64 WindowsGameConfigImageHelper::forceLoadInterval() {
    // Computed on first use only, so isProductEnv is asked once: 4*60*60*1000 = 14,400,000 ms in
    // production, 30*60*1000 = 1,800,000 ms otherwise.
    if (!m_forceLoadInterval) {
        m_forceLoadInterval = m_services.isProductEnv() ? 4LL * 60 * 60 * 1000 : 30LL * 60 * 1000;
    }
    return *m_forceLoadInterval;
}

QCoro::Task<> WindowsGameConfigImageHelper::onLocalGameLoad(LocalAppList list) {
    log.d(kWindowsGameConfigImageHelperTag, "onLocalGameLoad");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (_lastLoadConfigGameImageSuccess) {
        forceLoadInterval();
    }
    log.d(kWindowsGameConfigImageHelperTag,
          QStringLiteral("_lastLoadConfigGameImageSuccess = %1, _lastLoadConfigGameImageTimestamp = %2, "
                         "currentTime = %3, to load")
              .arg(_lastLoadConfigGameImageSuccess ? QStringLiteral("true") : QStringLiteral("false"))
              .arg(_lastLoadConfigGameImageTimestamp)
              .arg(now));
    // Nobody awaits this refresh, so its errors (database errors included) end here.
    bool success = false;
    try {
        success = co_await _loadConfigGameImage(std::move(list));
    } catch (const OwnerGone &) {
        // The helper is being destroyed, so it is rethrown before its fields are written or
        // loadFinished is emitted.
        throw;
    } catch (...) {
        log.e(kWindowsGameConfigImageHelperTag, "onLocalGameLoad failed", LogError(std::current_exception()));
    }
    // The timestamp moves on failure too, so it records the last attempt, not the last success.
    _lastLoadConfigGameImageSuccess = success;
    _lastLoadConfigGameImageTimestamp = now;
    emit loadFinished(success);
}

QCoro::Task<bool> WindowsGameConfigImageHelper::_loadConfigGameImage(LocalAppList list) {
    QStringList ids;
    for (const LocalAppPtr &app : list) {
        // Only games with a platform word are asked about, although the picture loops below walk
        // the whole list.
        if (!platformWord(app->platformType).isEmpty()) {
            ids.append(gameKey(*app));
        }
    }
    if (ids.isEmpty()) {
        // Nothing to ask counts as success, and nothing is merged or reloaded.
        co_return true;
    }
    GetCustomAppInfoByIdReq request;
    request.ids = ids;
    request.platform = QStringLiteral("3d");
    log.d(kWindowsGameConfigImageHelperTag,
          QStringLiteral("GetCustomAppInfoById [%1]").arg(ids.join(QStringLiteral(", "))));
    // The helper goes with its library; a refresh still running then ends quietly.
    const OwnerGuard guard(this);
    const auto result = co_await guarded(guard, m_services.businessApi().getCustomAppInfoById(request));
    if (!result.isSuccess()) {
        log.w(kWindowsGameConfigImageHelperTag,
              QStringLiteral("GetCustomAppInfoById error, ") + result.toString());
        co_return false;
    }
    // The run that started this refresh merges the same records; the pictures go in after it, or
    // its merge would put the stored ones back.
    co_await guarded(guard, m_library.runInProgressEnded());
    const std::optional<QMap<QString, CustomAppInfo>> &pictures = result.data();
    // An absent or empty answer clears both pictures of every game in the list.
    if (!pictures || pictures->isEmpty()) {
        log.d(kWindowsGameConfigImageHelperTag, "GetCustomAppInfoById result empty");
        for (const LocalAppPtr &app : list) {
            app->configurationImageUri.reset();
            app->configurationBackgroundUri.reset();
        }
    } else {
        QStringList entries;
        for (auto it = pictures->cbegin(); it != pictures->cend(); ++it) {
            entries.append(
                QStringLiteral("%1[%2, %3]").arg(it.key(), orNull(it->tileUrl), orNull(it->backgroundUrl)));
        }
        log.d(kWindowsGameConfigImageHelperTag,
              QStringLiteral("GetCustomAppInfoById result ") + entries.join(QStringLiteral(", ")));
        for (const LocalAppPtr &app : list) {
            const auto found = pictures->constFind(gameKey(*app));
            // Games missing from the answer, including those with no platform word whose key
            // starts with "|", get both pictures cleared.
            app->configurationImageUri = found == pictures->cend() ? std::nullopt : found->tileUrl;
            app->configurationBackgroundUri = found == pictures->cend() ? std::nullopt : found->backgroundUrl;
        }
    }
    // A scan that changed while the backend answered has its own refresh coming. Merging this
    // older list would delete the rows of the games that scan added, and as later scans find
    // the same games again, nothing would bring them back.
    if (list != m_library.scannedApps()) {
        log.d(kWindowsGameConfigImageHelperTag, "onLocalGameLoad list replaced by a newer scan, not stored");
        co_return true;
    }
    co_await guarded(guard, m_library.compareWithDB(list, true));
    // Reloads so that readers of the library see the stored pictures.
    co_await guarded(guard, m_library.loadFromDB());
    co_return true;
}

} // namespace stelo

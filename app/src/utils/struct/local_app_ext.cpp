#include "utils/struct/local_app_ext.h"

#include "l10n/s.h"

#include <QHashFunctions>

#include <optional>

namespace stelo {
namespace {

template <typename T> std::size_t hashOf(const std::optional<T> &value) {
    return value ? qHashMulti(1, *value) : 0;
}

} // namespace

std::size_t LocalAppExt::windowsInfoHashKey(const LocalApp &app) {
    return qHashMulti(0, app.appName, app.appId, hashOf(app.imageUri), hashOf(app.bgImageUri),
                      hashOf(app.headerImageUri), hashOf(app.iconPath), hashOf(app.smallIcon),
                      hashOf(app.installPath), hashOf(app.launchCmd), hashOf(app.launchParams),
                      hashOf(app.uninstallCmd), hashOf(app.use3D));
}

QString LocalAppExt::platformName(const LocalApp &app) {
    switch (app.platformType) {
    case 1:
        return S::current().str_local_game();
    case 3:
        return QStringLiteral("Steam");
    case 4:
        return QStringLiteral("Epic");
    case 5:
        return QStringLiteral("Vortia");
    default:
        return {};
    }
}

} // namespace stelo

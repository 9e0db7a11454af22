/*
 * Runs a downloaded module installer. installModule waits a second through the hooks, then picks
 * one of three update paths by module type, and each path launches the installer from its own
 * folder through launchApp. The launcher and mod-launcher paths ask the hooks to exit the
 * application once the installer has started. The 3D path only waits briefly and keeps the
 * application running.
 */
#include "manager/business/beans/query_ota.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include <QCoroTimer>

namespace stelo {
namespace {

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

InstallerHooks InstallerHooks::application() {
    // Waits are converted to milliseconds by truncation, so 1 s sleeps 1000 ms and 1500 µs sleeps
    // 1 ms.
    return {[](std::chrono::microseconds duration) -> QCoro::Task<> {
                co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(duration));
            },
            &WindowsAPI::exitApplication};
}

QString WindowsAPI::_getPath(const QString &path) {
    // Takes the later of the last '/' and the last '\': "C:\a\b.exe" gives "C:\a". A name without
    // a separator, or one whose only separator is its first character, gives an empty folder.
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString result = slash >= 0 ? path.left(slash) : QString();
    log.v(kWindowsApiTag, QStringLiteral("_getPath %1 to %2 .").arg(path, result));
    return result;
}

QCoro::Task<bool> WindowsAPI::updateTavik3D(QString path, InstallerHooks hooks) {
    const bool started = co_await launchApp(path, QString(), _getPath(path));
    log.d(kWindowsApiTag, QStringLiteral("updateTavik3D launchApp : ") + boolText(started));
    co_await hooks.wait(std::chrono::microseconds(100));
    co_return started;
}

QCoro::Task<bool> WindowsAPI::updateLauncher(QString path, InstallerHooks hooks) {
    const bool started = co_await launchApp(path, std::nullopt, _getPath(path));
    log.d(kWindowsApiTag, QStringLiteral("updateLauncher launchApp torrin : ") + boolText(started));
    if (started) {
        co_await hooks.exitApplication();
    }
    co_return started;
}

QCoro::Task<bool> WindowsAPI::updateModLauncher(QString path, InstallerHooks hooks) {
    const bool started = co_await launchApp(path, QStringLiteral("/S"), _getPath(path));
    log.d(kWindowsApiTag, QStringLiteral("updateLauncher launchApp mod : ") + boolText(started));
    if (started) {
        co_await hooks.exitApplication();
    }
    co_return started;
}

QCoro::Task<bool> WindowsAPI::installModule(OTAInfo info, InstallerHooks hooks) {
    log.d(kWindowsApiTag,
          QStringLiteral("installModule %1 path : %2")
              .arg(info.moduleType ? toText(*info.moduleType) : QStringLiteral("null"), info.url));
    co_await hooks.wait(std::chrono::seconds(1));
    switch (info.moduleType.value_or(ModuleType::unknown)) {
    case ModuleType::modLauncher:
        co_return co_await updateModLauncher(info.url, hooks);
    case ModuleType::stelo:
    case ModuleType::steloLite:
        co_return co_await updateLauncher(info.url, hooks);
    case ModuleType::nerinDepth3d:
    case ModuleType::hv3dApp:
        co_return co_await updateTavik3D(info.url, hooks);
    default:
        // A missing or unlisted module type launches nothing and still counts as success.
        co_return true;
    }
}

} // namespace stelo

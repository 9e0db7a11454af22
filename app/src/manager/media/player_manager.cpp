#include "manager/media/player_manager.h"

#include "stereolift/image_transpose.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"

#include <QCoroSignal>
#include <QGuiApplication>

namespace stelo {
namespace {

const QString kPlayerManagerTag = QStringLiteral("PlayerManager");

AppLifecycleState fromApplicationState(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return AppLifecycleState::resumed;
}

} // namespace

QString toString(AppLifecycleState state) {
    switch (state) {
    case AppLifecycleState::resumed:
        return QStringLiteral("AppLifecycleState.resumed");
    case AppLifecycleState::inactive:
        return QStringLiteral("AppLifecycleState.inactive");
    case AppLifecycleState::hidden:
        return QStringLiteral("AppLifecycleState.hidden");
    case AppLifecycleState::paused:
        return QStringLiteral("AppLifecycleState.paused");
    case AppLifecycleState::detached:
        return QStringLiteral("AppLifecycleState.detached");
    }
    return {};
}

PlayerManager &PlayerManager::getInstance() {
    static auto *instance = new PlayerManager();
    return *instance;
}

PlayerManager::PlayerManager() {
    m_events =
        m_eventChannel.listen([](const QVariant &event) { log.d(kPlayerManagerTag, event.toString()); });
    loadEngine();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            didChangeAppLifecycleState(fromApplicationState(state));
        });
    }
}

QCoro::Task<Player *> PlayerManager::preparePlayer() {
    // The manager lives for the whole process: no guard of its life is needed.
    if (m_prepared) {
        co_return m_player.get();
    }
    if (m_preparing) {
        co_await qCoro(this, &PlayerManager::playerPrepared);
        co_return m_player.get();
    }
    m_preparing = true;
    try {
        m_player = co_await Player::create({});
        connect(m_player.get(), &Player::logMessage, this,
                [](const QString &text) { log.d(kPlayerManagerTag, text); });
    } catch (const std::exception &error) {
        log.e(kPlayerManagerTag, "no player", error);
    }
    m_prepared = true;
    emit playerChanged();
    emit playerPrepared();
    co_return m_player.get();
}

QString PlayerManager::engineCacheDir() {
    const QString programData = WindowsAPI::getProgramDataPath();
    return programData.isEmpty() ? QString() : programData + QStringLiteral("/quorra");
}

void PlayerManager::loadEngine() {
    const QString cacheDir = engineCacheDir();
    if (cacheDir.isEmpty()) {
        log.w(kPlayerManagerTag, QStringLiteral("loadEngine skipped: no common application-data folder"));
        return;
    }
    log.d(kPlayerManagerTag, QStringLiteral("to loadEngine ") + cacheDir);
    try {
        runDetached(
            [](QString dir) -> QCoro::Task<> {
                co_await ImageTranspose::loadEngine(dir);
                log.d(kPlayerManagerTag, QStringLiteral("loadEngine end"));
            }(cacheDir),
            kPlayerManagerTag);
    } catch (const std::exception &error) {
        log.w(kPlayerManagerTag, QStringLiteral("loadEngine error, ") + QString::fromUtf8(error.what()));
    }
}

void PlayerManager::didChangeAppLifecycleState(AppLifecycleState state) {
    if (state == m_lastState) {
        return;
    }
    log.d(kPlayerManagerTag,
          QStringLiteral("current:%1 last: %2 playing: false").arg(toString(state), toString(m_lastState)));
    m_lastState = state;
}

} // namespace stelo

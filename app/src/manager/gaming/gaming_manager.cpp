#include "manager/gaming/gaming_manager.h"

#include "manager/mod/windows_3d_mod_repo.h"
#include "manager/report/report_events.h"
#include "manager/report/report_manager.h"
#include "playwatch/playwatch.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"

#include <exception>

namespace stelo {
namespace {

const QString kGamingManagerTag = QStringLiteral("GamingManager");

// A game whose mod files the manager places and removes.
bool isModded(const GameVO &game) {
    return game.isSupport && static_cast<int>(game.modState) > static_cast<int>(SteloState::steloNotInstall);
}

QString displayMode(const GameVO &game) {
    const bool threeD = game.type == GameType::origin3D || isModded(game);
    return threeD && game.preferMode == PreferMode::mode3D ? QStringLiteral("3D") : QStringLiteral("2D");
}

QString gameCategory(const GameVO &game) {
    if (game.type == GameType::origin3D) {
        return QStringLiteral("Native3D");
    }
    if (!game.isSupport) {
        return QStringLiteral("Unsupported");
    }
    return isModded(game) ? QStringLiteral("Modded") : QStringLiteral("Supported");
}

// modNotPlaced: the game starts without its mod, so in 2D; it stays a modded game, its mod is
// installed.
GameLaunchEvent launchEvent(const GameVO &game, bool modNotPlaced) {
    GameLaunchEvent event;
    event.gameName = game.name;
    event.displayMode = modNotPlaced ? QStringLiteral("2D") : displayMode(game);
    event.gameCategory = gameCategory(game);
    if (game.modVersion) {
        event.modVersion = QString::number(*game.modVersion);
    }
    return event;
}

} // namespace

GamingServices GamingServices::application() {
    GamingServices services;
    services.modRepo = &Windows3DModRepo::getInstance();
    services.launchApp = [](QString launchCmd) {
        return WindowsAPI::launchApp(std::move(launchCmd));
    };
    services.reportEvent = [](QString eventName, ReportParams params) {
        runDetached(ReportManager::getInstance().reportEvent(std::move(eventName), std::move(params)),
                    kGamingManagerTag);
    };
    return services;
}

GamingManager &GamingManager::getInstance() {
    static auto *instance = new GamingManager(GamingServices::application());
    return *instance;
}

std::unique_ptr<GamingManager> GamingManager::create(GamingServices services) {
    return std::unique_ptr<GamingManager>(new GamingManager(std::move(services)));
}

GamingManager::GamingManager(GamingServices services)
    : m_services(std::move(services)) {}

QString GamingManager::monitorKey(const GameVO &game) {
    return monitorKey(game.platform, game.platformGameId);
}

QString GamingManager::monitorKey(GamePlatformType platform, const std::optional<QString> &platformGameId) {
    return valueName(platform) + QLatin1Char('_') + platformGameId.value_or(QStringLiteral("null"));
}

QCoro::Task<> GamingManager::initInternal() {
    GameStatusStream *stream = Playwatch().onAllGameStatusStream();
    connect(stream, &GameStatusStream::statusReceived, this, &GamingManager::onGameStatus);
    connect(stream, &GameStatusStream::errorReceived, this, [](const QString &error) {
        log.w(kGamingManagerTag, QStringLiteral("onGameStatusStream error= ") + error);
    });
    co_await watchLeftPlacements();
}

QCoro::Task<> GamingManager::watchLeftPlacements() {
    const OwnerGuard self(this);
    const QList<PlacedFolder> left = m_services.modRepo->placementsLeftRunning();
    for (const PlacedFolder &record : left) {
        const PlacedGame &game = record.game;
        const GamePlatformType platform = gamePlatformOfLocalApp(game.launcher);
        const QString &exeName = record.exeName;
        if (platform == GamePlatformType::unknown || game.launcherGameId.isEmpty() ||
            (platform != GamePlatformType::steam && exeName.isEmpty())) {
            log.w(kGamingManagerTag,
                  QStringLiteral(
                      "left mod files of %1 wait for the repository's checks: the monitor cannot follow it")
                      .arg(game.gameId));
            continue;
        }
        const QString key = monitorKey(platform, game.launcherGameId);
        if (m_leftPlacements.contains(key)) {
            continue;
        }
        try {
            co_await Playwatch().addGame(static_cast<int>(platform), key, exeName);
        } catch (const std::exception &error) {
            log.w(kGamingManagerTag,
                  QStringLiteral("watch left mod files of %1: %2").arg(key, QString::fromUtf8(error.what())));
            self.ensureAlive();
            continue;
        }
        self.ensureAlive();
        m_leftPlacements.insert(key, game.gameId);
    }
}

QCoro::Task<GameStart> GamingManager::startGame(GameVO game) {
    if (!game.launchCmd) {
        co_return GameStart{};
    }
    const QString exeName = game.exeBaseName.value_or(QString());
    log.d(kGamingManagerTag, QStringLiteral("_startGame ") +
                                 game.platformGameId.value_or(QStringLiteral("null")) + QLatin1Char(' ') +
                                 *game.launchCmd + QLatin1Char(' ') +
                                 game.exeBaseName.value_or(QStringLiteral("null")));
    // The pages start a game without keeping the manager; each step goes on only while it lives.
    const OwnerGuard self(this);
    const bool modded = isModded(game);
    const bool placeFiles = modded && game.preferMode != PreferMode::mode2D;
    GameStart start;
    if (modded) {
        const bool changed = co_await guarded(self, changeModFiles(game.gameId, placeFiles));
        start.modNotPlaced = placeFiles && !changed;
        if (start.modNotPlaced) {
            log.w(kGamingManagerTag, QStringLiteral("_startGame %1 starts without its mod: placing failed")
                                         .arg(game.platformGameId.value_or(QStringLiteral("null"))));
        }
    }
    const QString key = monitorKey(game);
    std::exception_ptr registrationError;
    try {
        co_await Playwatch().addGame(static_cast<int>(game.platform), key, exeName);
    } catch (...) {
        registrationError = std::current_exception();
    }
    self.ensureAlive();
    if (registrationError) {
        if (placeFiles) {
            co_await guarded(self, changeModFiles(game.gameId, false));
        }
        std::rethrow_exception(registrationError);
    }
    m_runningGames.insert(key, game);
    start.launched = co_await guarded(self, m_services.launchApp(*game.launchCmd));
    const GameLaunchEvent event = launchEvent(game, start.modNotPlaced);
    log.d(kGamingManagerTag, event.toString());
    if (m_services.reportEvent) {
        m_services.reportEvent(GameLaunchEvent::eventName(), event.toMap());
    }
    co_return start;
}

QCoro::Task<bool> GamingManager::changeModFiles(qint64 gameId, bool place) {
    // The game starts whatever became of its files; the repository has logged what failed.
    try {
        if (place) {
            co_return co_await m_services.modRepo->addModFileForGame(gameId);
        }
        co_return co_await m_services.modRepo->deleteModFileForGame(gameId);
    } catch (const std::exception &error) {
        log.w(kGamingManagerTag,
              QStringLiteral("mod files of %1: %2").arg(gameId).arg(QString::fromUtf8(error.what())));
    }
    co_return false;
}

void GamingManager::onGameStatus(const GameStatusMap &statuses) {
    for (const auto &[key, status] : statuses) {
        log.d(kGamingManagerTag, QStringLiteral("onGameStatusStream key=") + key + QLatin1Char(' ') +
                                     status.timestamp.toString(Qt::ISODate) + QLatin1Char(' ') +
                                     toString(status.state));
        if (status.state != GameState::gameExited) {
            continue;
        }
        if (const auto left = m_leftPlacements.constFind(key); left != m_leftPlacements.constEnd()) {
            runDetached(m_services.modRepo->settleLeftPlacements(*left), kGamingManagerTag);
            m_leftPlacements.erase(left);
        }
        const auto game = m_runningGames.constFind(key);
        if (game == m_runningGames.constEnd()) {
            continue;
        }
        const GameVO ended = *game;
        m_runningGames.erase(game);
        // Another copy of the game may still run (a second launch): the repository looks at
        // the game's folders again before it takes anything out.
        if (isModded(ended)) {
            removeModFilesInBackground(ended.gameId);
        }
    }
}

// The removal runs in the repository, which ends it quietly should it go first; the manager is
// not touched again.
void GamingManager::removeModFilesInBackground(qint64 gameId) const {
    runDetached(m_services.modRepo->removeModFilesAtGameEnd(gameId), kGamingManagerTag);
}

} // namespace stelo

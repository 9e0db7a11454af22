#pragma once

// Starts library games: the game's 3D mod files go into its folder (or out, for 2D) just
// before the launch, the native monitor follows the game, and the files leave the folder again
// once the monitor reports the game ended.

#include "manager/base/base_async_mgr.h"
#include "manager/gaming/game_start.h"
#include "manager/mod/state/game_vo.h"
#include "manager/report/report_params.h"
#include "playwatch/game_status.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace stelo {

class Windows3DModRepo;

// What the manager works with; the application's are the singletons, tests bring their own.
struct GamingServices {
    Windows3DModRepo *modRepo = nullptr;
    // Launches a launcher command; true when the launch was accepted.
    std::function<QCoro::Task<bool>(QString launchCmd)> launchApp;
    // Starts sending a usage report; never awaited.
    std::function<void(QString eventName, ReportParams params)> reportEvent;

    static GamingServices application();
};

class GamingManager : public BaseAsyncMgr {
    Q_OBJECT

public:
    static GamingManager &getInstance();
    // A separate instance for tests.
    static std::unique_ptr<GamingManager> create(GamingServices services);

    // Places or removes the mod files by the game's 2D/3D choice, registers the game with the
    // monitor and launches its launcher command; gives whether the launch was accepted and
    // whether the mod files could not be placed. Not launched at once when the game has no
    // launch command. A failed registration is thrown to the caller after the files placed for
    // it were removed again; the game is then not launched.
    QCoro::Task<GameStart> startGame(GameVO game);

    // Started games that the monitor has not reported ended, by monitor key.
    const QHash<QString, GameVO> &runningGames() const { return m_runningGames; }

    // "steam_570": the launcher's name, "_" and the game's id on it ("null" without one).
    static QString monitorKey(const GameVO &game);
    static QString monitorKey(GamePlatformType platform, const std::optional<QString> &platformGameId);

    // Games whose mod files the start-up left in place because they ran, by monitor key: their
    // files are settled when the monitor reports them ended.
    const QHash<QString, qint64> &watchedLeftPlacements() const { return m_leftPlacements; }

protected:
    QCoro::Task<> initInternal() override;

private:
    explicit GamingManager(GamingServices services);

    // Places (or removes) a game's mod files; true when that succeeded. A failure is logged, not
    // passed on.
    QCoro::Task<bool> changeModFiles(qint64 gameId, bool place);
    void onGameStatus(const GameStatusMap &statuses);
    void removeModFilesInBackground(qint64 gameId) const;
    // Registers with the monitor each game that the repository's start-up left placed.
    QCoro::Task<> watchLeftPlacements();

    GamingServices m_services;
    QHash<QString, GameVO> m_runningGames;
    QHash<QString, qint64> m_leftPlacements;
};

} // namespace stelo

#pragma once

// What the game library pages read and call of the library and mod managers, behind one seam so
// that the view models run against the application's managers or a test's fake. The listeners
// of a view model are connections to the change signals here; disposing the view model cuts them.

#include "manager/gaming/game_start.h"
#include "manager/mod/mod_result_enum.h"
#include "manager/mod/state/game_vo.h"

#include <QObject>

#include <qcorotask.h>

namespace stelo {

class GameLibrarySource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The application's managers, unless a test installed another source.
    static GameLibrarySource &current();
    // Null puts the application's back.
    static void setCurrent(GameLibrarySource *source);

    virtual GameVOList allSupportGames() const = 0;
    virtual GameVOList notSupportGames() const = 0;
    virtual bool autoLoading() const = 0;

    // The reload of the pages, step by step.
    virtual QCoro::Task<> waitForLocalApps() = 0;
    virtual QCoro::Task<bool> loadingAll() = 0;
    virtual QCoro::Task<ModResultEnum> loadModList() = 0;
    // Started, never awaited.
    virtual void checkAllOta() = 0;
    // The application is starting and its managers' own first loads have not ended: they load
    // the library, the list and the updates once for everyone. Never, by default.
    virtual bool startingUp() const;
    // Waits for those loads and gives the list load's result.
    virtual QCoro::Task<ModResultEnum> startUpModList();

    // The game operations of the lite page.
    virtual QCoro::Task<ModResultEnum> installMod(qint64 gameId, bool withConfig) = 0;
    virtual QCoro::Task<ModResultEnum> reinstallMod(qint64 gameId) = 0;
    virtual QCoro::Task<ModResultEnum> updateMod(qint64 gameId) = 0;
    // True when no removal failed.
    virtual QCoro::Task<bool> deleteMod(qint64 gameId) = 0;
    virtual QCoro::Task<bool> reConfigGame(qint64 gameId, bool update) = 0;
    // What the start did; throws what the game start throws.
    virtual QCoro::Task<GameStart> startGame(GameVO game) = 0;

signals:
    void allSupportGamesChanged();
    void notSupportGamesChanged();
    void autoLoadingChanged();
};

// The reload behind the pages' refresh: waits for the installed games, rescans the launchers,
// loads the mod list and starts the update check; while the application starts, it waits for the
// start-up's own loads instead. Gives the list load's result; a step that throws is logged under
// the tag and gives jsonLoadFailed.
QCoro::Task<ModResultEnum> reloadLibrary(GameLibrarySource *source, QString tag);

// Whether the edition in force lists the game.
bool showInLibrary(const GameVO &game);

} // namespace stelo

#pragma once

// The detail page of one game. It keeps no game data of its own: it finds the game's view record
// in the mod repository's lists, finds it again on every change of the supported games, and
// hands every action to the repository or the game start. The panels turn the results into
// toasts; progress reaches the page as the repository's next view record.

#include "manager/gaming/game_start.h"
#include "manager/mod/state/game_vo.h"
#include "ui/mvvm/base_view_model.h"
#include "ui/page/game_detail/game_detail_finder.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace stelo {

class Windows3DModRepo;

// What the page works with; the application's are the singletons, tests bring their own.
struct GameDetailServices {
    Windows3DModRepo *repo = nullptr;
    std::function<QCoro::Task<GameStart>(GameVO game)> startGame;

    static GameDetailServices application();
};

class GameDetailPageViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The route's values, set before init().
    Q_PROPERTY(QString gameId READ gameId WRITE setGameId NOTIFY routeChanged)
    Q_PROPERTY(QString appId READ appId WRITE setAppId NOTIFY routeChanged)
    Q_PROPERTY(QString platform READ platform WRITE setPlatform NOTIFY routeChanged)
    // The game shown (a GameVO), or null.
    Q_PROPERTY(QVariant game READ gameValue NOTIFY gameChanged)
    // The edition offers the run-mode choice and the 2D start.
    Q_PROPERTY(bool fullEdition READ fullEdition CONSTANT)

public:
    explicit GameDetailPageViewModel(QObject *parent = nullptr);
    GameDetailPageViewModel(GameDetailServices services, QObject *parent = nullptr);
    ~GameDetailPageViewModel() override;

    QString gameId() const { return m_route.gameId; }
    QString appId() const { return m_route.appId; }
    QString platform() const { return valueName(m_route.platform); }
    void setGameId(const QString &gameId);
    void setAppId(const QString &appId);
    void setPlatform(const QString &platform);
    const std::optional<GameVO> &game() const { return m_game; }
    QVariant gameValue() const;
    bool fullEdition() const;

    // Finds the game and starts following the supported games.
    Q_INVOKABLE void init();

    // Each takes the GameVO a panel hands back; QML calls the overloads that take it as a
    // variant. Installation gives the result's name ("success", "modDownloadFailed", ...), the
    // start (for QML) the key of its toast ("" for none), the others true or false.
    QCoro::Task<QString> installModForGame(GameVO game);
    QCoro::Task<bool> reInstallModForGame(GameVO game);
    QCoro::Task<bool> updateMod(GameVO game);
    QCoro::Task<bool> reConfigConfig(GameVO game);
    QCoro::Task<bool> updateConfig(GameVO game);
    // Only an installed or updatable mod is removed; false at once in every other state.
    QCoro::Task<bool> deleteModForGame(GameVO game);
    QCoro::Task<GameStart> _startGame(GameVO game);
    Q_INVOKABLE QCoro::QmlTask installModForGame(const QVariant &game);
    Q_INVOKABLE QCoro::QmlTask reInstallModForGame(const QVariant &game);
    Q_INVOKABLE QCoro::QmlTask updateMod(const QVariant &game);
    Q_INVOKABLE QCoro::QmlTask reConfigConfig(const QVariant &game);
    Q_INVOKABLE QCoro::QmlTask updateConfig(const QVariant &game);
    Q_INVOKABLE QCoro::QmlTask deleteModForGame(const QVariant &game);
    Q_INVOKABLE QCoro::QmlTask _startGame(const QVariant &game);
    // The run-mode menu's choice, not awaited.
    Q_INVOKABLE void setPrefer3D(const QVariant &game, bool prefer3D);

signals:
    void routeChanged();
    void gameChanged();

protected:
    void onDispose() override;

private:
    void _onGameListChanged();

    GameDetailServices m_services;
    GameDetailRoute m_route;
    std::optional<GameVO> m_game;
    QMetaObject::Connection m_listener;
};

} // namespace stelo

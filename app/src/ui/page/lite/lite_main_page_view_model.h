#pragma once

// The view model of the lite edition's only page: the supported games of the edition in
// state-rank order, a search over them, the selected game (the first one unless the user chose
// another or a search hides it) and the game operations of the detail pane.

#include "manager/mod/mod_result_enum.h"
#include "manager/mod/state/game_vo.h"
#include "ui/mvvm/base_view_model.h"

#include <QList>
#include <QMetaObject>
#include <QVariant>
#include <QVariantList>

#include <qcoroqmltask.h>
#include <qcorotask.h>

#include <optional>

namespace stelo {

class GameLibrarySource;

class LiteMainPageViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList shownGames READ shownGamesForQml NOTIFY changed)
    Q_PROPERTY(qint64 selectedGameId READ selectedGameId NOTIFY changed)
    Q_PROPERTY(QVariant selectedGame READ selectedGameForQml NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool autoLoading READ autoLoading NOTIFY changed)

public:
    explicit LiteMainPageViewModel(QObject *parent = nullptr);
    LiteMainPageViewModel(GameLibrarySource &source, QObject *parent = nullptr);

    const GameVOList &games() const { return m_games; }
    const GameVOList &filteredGames() const { return m_filteredGames; }
    // filteredGames while searching, else games.
    const GameVOList &shownGames() const { return m_searchText.isEmpty() ? m_games : m_filteredGames; }
    qint64 selectedGameId() const { return m_selectedGameId; }
    QString searchText() const { return m_searchText; }
    bool autoLoading() const { return m_autoLoading; }

    QCoro::Task<> init();
    QCoro::Task<ModResultEnum> load();
    // The game of the whole list with the selected id.
    std::optional<GameVO> getSelectItem() const;
    static bool _match(const GameVO &game, const QString &query);

    Q_INVOKABLE void filter(const QString &text);
    Q_INVOKABLE void selectItem(qint64 gameId);
    Q_INVOKABLE QCoro::QmlTask start();
    // load() for QML; the result as its number.
    Q_INVOKABLE QCoro::QmlTask reload();

    // The operations of the detail pane's panels. Installation gives the result's name
    // ("success", "modDownloadFailed", ...), the others true or false.
    Q_INVOKABLE QCoro::QmlTask installModForGame(const stelo::GameVO &game);
    Q_INVOKABLE QCoro::QmlTask deleteModForGame(const stelo::GameVO &game);
    Q_INVOKABLE QCoro::QmlTask updateMod(const stelo::GameVO &game);
    Q_INVOKABLE QCoro::QmlTask reInstallModForGame(const stelo::GameVO &game);
    Q_INVOKABLE QCoro::QmlTask reConfigConfig(const stelo::GameVO &game);
    Q_INVOKABLE QCoro::QmlTask updateConfig(const stelo::GameVO &game);
    // Starts the game as the library does; not launched at once without a launch command. QML
    // gets the key of the start's toast ("" for none).
    QCoro::Task<GameStart> _startGame(GameVO game);
    Q_INVOKABLE QCoro::QmlTask _startGame(const QVariant &game);

signals:
    void changed();

protected:
    void onDispose() override;

private:
    void _onGameListChanged();
    void _onAutoLoadingStatusChange();
    // The filtered list for the search text; drops a selection the search hides.
    void applySearch();
    void selectFirstWhenNone();
    QVariantList shownGamesForQml() const;
    QVariant selectedGameForQml() const;

    GameLibrarySource &m_source;
    GameVOList m_games;
    GameVOList m_filteredGames;
    qint64 m_selectedGameId = -1;
    QString m_searchText;
    bool m_autoLoading = false;
    QList<QMetaObject::Connection> m_listeners;
};

} // namespace stelo

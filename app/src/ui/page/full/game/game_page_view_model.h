#pragma once

// The view model of the full edition's game library: mirrors the mod repository's two game
// lists, keeps the search and its filtered copies, and gives each tab its list in the chosen
// order. Every change ends in one `changed` notification (and a new `revision`), on which the
// page reads what it shows again.

#include "manager/mod/mod_result_enum.h"
#include "manager/mod/state/game_vo.h"
#include "ui/mvvm/base_view_model.h"
#include "ui/page/full/game/game_page_tab.h"

#include <QList>
#include <QMetaObject>
#include <QVariantList>

#include <qcoroqmltask.h>
#include <qcorotask.h>

namespace stelo {

class GameLibrarySource;

class GamePageViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(stelo::GamePageTab::Value selectTab READ selectTab WRITE setSelectTab NOTIFY changed)
    Q_PROPERTY(stelo::GameSort::Value gameSort READ gameSort WRITE setGameSort NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // Changes only with the lists, the search or the order (not with the tab or the folding).
    Q_PROPERTY(int dataRevision READ dataRevision NOTIFY listsChanged)

public:
    explicit GamePageViewModel(QObject *parent = nullptr);
    GamePageViewModel(GameLibrarySource &source, QObject *parent = nullptr);

    GamePageTab::Value selectTab() const { return m_selectTab; }
    // Also unfolds every section.
    void setSelectTab(GamePageTab::Value tab);
    GameSort::Value gameSort() const { return m_gameSort; }
    void setGameSort(GameSort::Value sort);
    QString searchText() const { return m_searchText; }
    int revision() const { return m_revision; }
    int dataRevision() const { return m_dataRevision; }
    const GameVOList &supportList() const {
        return m_searchText.isEmpty() ? m_supportList : m_filteredSupportList;
    }
    const GameVOList &notSupportList() const {
        return m_searchText.isEmpty() ? m_notSupportList : m_filteredNotSupportList;
    }
    const QList<GamePageTab::Value> &collapsedTabs() const { return m_collapsedTabs; }

    // Adds the listeners, takes the lists the repository holds already, then reloads.
    QCoro::Task<> init();
    // Rescans the launchers and reloads the mod list; always ends in state normal.
    QCoro::Task<ModResultEnum> load();
    // The tab's list in the chosen order; a new list every call.
    GameVOList getGamePageData(GamePageTab::Value tab) const;
    // The installed tab's list, unsorted.
    GameVOList getInstalledApp() const;
    static bool _match(const QString &name, const QString &query);

    Q_INVOKABLE void filter(const QString &text);
    Q_INVOKABLE void expandOrCollapseTab(stelo::GamePageTab::Value tab);
    Q_INVOKABLE bool isCollapsed(stelo::GamePageTab::Value tab) const {
        return m_collapsedTabs.contains(tab);
    }
    Q_INVOKABLE QVariantList gamePageData(stelo::GamePageTab::Value tab) const;
    Q_INVOKABLE int gamePageCount(stelo::GamePageTab::Value tab) const;
    Q_INVOKABLE QString tabTitle(stelo::GamePageTab::Value tab) const;
    // QML's side of init() and load(); load's result as its number.
    Q_INVOKABLE QCoro::QmlTask start();
    Q_INVOKABLE QCoro::QmlTask reload();

signals:
    void changed();
    void listsChanged();

protected:
    void onDispose() override;

private:
    GameVOList tabList(GamePageTab::Value tab) const;
    void _onGameListChanged();
    void _onLocalAppChanged();
    void _onAutoLoadingStatusChange();
    // Every change notifies; one of the lists, the search or the order also renews dataRevision.
    void notify(bool listsChanged = true);

    GameLibrarySource &m_source;
    GamePageTab::Value m_selectTab = GamePageTab::allSupport;
    GameSort::Value m_gameSort = GameSort::date;
    GameVOList m_supportList;
    GameVOList m_filteredSupportList;
    GameVOList m_notSupportList;
    GameVOList m_filteredNotSupportList;
    QList<GamePageTab::Value> m_collapsedTabs;
    QString m_searchText;
    int m_revision = 0;
    int m_dataRevision = 0;
    QList<QMetaObject::Connection> m_listeners;
};

} // namespace stelo

#include "ui/page/full/game/game_page_view_model.h"

#include "ui/page/full/game/game_vo_sort.h"
#include "ui/page/library/game_library_source.h"
#include "ui/page/library/game_list_order.h"
#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"
#include "utils/text/pinyin.h"

#include <QPointer>
#include <QStringList>

namespace stelo {
namespace {

const QString tag = QStringLiteral("GamePadViewModel");

QString describe(const GameVO &game) {
    return QStringLiteral("[") + game.name + QStringLiteral(", ") + valueName(game.modState) +
           QStringLiteral(", ") + valueName(game.type) + QStringLiteral(", ") + valueName(game.platform) +
           QStringLiteral("]");
}

GameVOList where(const GameVOList &games, bool (*keep)(const GameVO &)) {
    GameVOList result;
    for (const GameVO &game : games) {
        if (keep(game)) {
            result.append(game);
        }
    }
    return result;
}

bool modPresent(const GameVO &game) {
    return game.modState >= SteloState::steloInstalled;
}

QVariantList toVariants(const GameVOList &games) {
    QVariantList result;
    result.reserve(games.size());
    for (const GameVO &game : games) {
        result.append(QVariant::fromValue(game));
    }
    return result;
}

} // namespace

GamePageViewModel::GamePageViewModel(QObject *parent)
    : GamePageViewModel(GameLibrarySource::current(), parent) {}

GamePageViewModel::GamePageViewModel(GameLibrarySource &source, QObject *parent)
    : BaseViewModel(parent)
    , m_source(source) {}

void GamePageViewModel::setSelectTab(GamePageTab::Value tab) {
    m_selectTab = tab;
    m_collapsedTabs = {};
    notify(false);
}

void GamePageViewModel::setGameSort(GameSort::Value sort) {
    m_gameSort = sort;
    notify();
}

QCoro::Task<> GamePageViewModel::init() {
    m_listeners = {
        connect(&m_source, &GameLibrarySource::allSupportGamesChanged, this,
                &GamePageViewModel::_onGameListChanged),
        connect(&m_source, &GameLibrarySource::notSupportGamesChanged, this,
                &GamePageViewModel::_onLocalAppChanged),
        connect(&m_source, &GameLibrarySource::autoLoadingChanged, this,
                &GamePageViewModel::_onAutoLoadingStatusChange),
    };
    _onGameListChanged();
    _onLocalAppChanged();
    co_await load();
}

QCoro::Task<ModResultEnum> GamePageViewModel::load() {
    const OwnerGuard guard(this);
    changeState(PageState::loading);
    m_searchText.clear();
    const ModResultEnum result = co_await reloadLibrary(&m_source, tag);
    if (guard && !isDisposed()) {
        changeState(PageState::normal);
        notify();
    }
    co_return result;
}

void GamePageViewModel::_onGameListChanged() {
    GameVOList games = where(m_source.allSupportGames(), showInLibrary);
    QStringList described;
    described.reserve(games.size());
    for (const GameVO &game : games) {
        described.append(describe(game));
    }
    log.d(tag, QStringLiteral("_onGameListChanged size ") + QString::number(games.size()) +
                   QStringLiteral(", ") + described.join(QLatin1Char(',')));
    sortByStateRank(games);
    m_supportList = games;
    m_filteredSupportList =
        m_searchText.isEmpty() ? m_supportList : matchingGames(m_supportList, m_searchText);
    notify();
}

void GamePageViewModel::_onLocalAppChanged() {
    m_notSupportList = m_source.notSupportGames();
    log.d(tag, QStringLiteral("_onLocalAppChanged size ") + QString::number(m_notSupportList.size()));
    m_filteredNotSupportList =
        m_searchText.isEmpty() ? m_notSupportList : matchingGames(m_notSupportList, m_searchText);
    notify();
}

void GamePageViewModel::_onAutoLoadingStatusChange() {
    notify(false);
}

void GamePageViewModel::filter(const QString &text) {
    m_searchText = text;
    if (text.isEmpty()) {
        m_filteredSupportList = m_supportList;
        m_filteredNotSupportList = m_notSupportList;
    } else {
        m_filteredSupportList = matchingGames(m_supportList, text);
        m_filteredNotSupportList = matchingGames(m_notSupportList, text);
    }
    notify();
}

bool GamePageViewModel::_match(const QString &name, const QString &query) {
    return PinyinSearch::matches(name, query);
}

void GamePageViewModel::expandOrCollapseTab(GamePageTab::Value tab) {
    QList<GamePageTab::Value> collapsed = m_collapsedTabs;
    if (!collapsed.removeOne(tab)) {
        collapsed.append(tab);
    }
    m_collapsedTabs = collapsed;
    notify(false);
}

GameVOList GamePageViewModel::tabList(GamePageTab::Value tab) const {
    const GameVOList &support = supportList();
    switch (tab) {
    case GamePageTab::all:
        return support + notSupportList();
    case GamePageTab::allSupport:
        return support;
    case GamePageTab::installed:
        return where(support, [](const GameVO &g) { return g.modState != SteloState::appNotInstall; }) +
               notSupportList();
    case GamePageTab::origin3D:
        return where(support, [](const GameVO &g) { return g.type == GameType::origin3D; });
    case GamePageTab::installed3D:
        return where(support, [](const GameVO &g) { return modPresent(g) && g.type != GameType::origin3D; });
    case GamePageTab::notInstalled:
        return where(support, [](const GameVO &g) {
            return g.modState == SteloState::appNotInstall && g.type != GameType::origin3D;
        });
    case GamePageTab::notStelo:
        return where(support, [](const GameVO &g) {
            return g.modState <= SteloState::steloNotInstall && g.type != GameType::origin3D;
        });
    }
    return {};
}

GameVOList GamePageViewModel::getGamePageData(GamePageTab::Value tab) const {
    return GameVOSort::sorted(tabList(tab), m_gameSort);
}

GameVOList GamePageViewModel::getInstalledApp() const {
    return tabList(GamePageTab::installed);
}

QVariantList GamePageViewModel::gamePageData(GamePageTab::Value tab) const {
    return toVariants(getGamePageData(tab));
}

int GamePageViewModel::gamePageCount(GamePageTab::Value tab) const {
    return static_cast<int>(tabList(tab).size());
}

QString GamePageViewModel::tabTitle(GamePageTab::Value tab) const {
    return GamePageTabExt::title(tab);
}

QCoro::QmlTask GamePageViewModel::start() {
    return init();
}

QCoro::QmlTask GamePageViewModel::reload() {
    return [](QPointer<GamePageViewModel> self) -> QCoro::Task<int> {
        const ModResultEnum result = co_await self->load();
        co_return modResultNumber(result);
    }(this);
}

void GamePageViewModel::notify(bool listsChanged) {
    ++m_revision;
    if (listsChanged) {
        ++m_dataRevision;
        emit this->listsChanged();
    }
    emit changed();
}

void GamePageViewModel::onDispose() {
    for (const QMetaObject::Connection &listener : std::as_const(m_listeners)) {
        disconnect(listener);
    }
    m_listeners.clear();
}

} // namespace stelo

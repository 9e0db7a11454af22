#include "ui/page/lite/lite_main_page_view_model.h"

#include "ui/page/game_detail/game_start_guard.h"
#include "ui/page/library/game_library_source.h"
#include "ui/page/library/game_list_order.h"
#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"
#include "utils/text/pinyin.h"

#include <QPointer>

#include <algorithm>

namespace stelo {
namespace {

const QString tag = QStringLiteral("LiteMainPageViewModel");

} // namespace

LiteMainPageViewModel::LiteMainPageViewModel(QObject *parent)
    : LiteMainPageViewModel(GameLibrarySource::current(), parent) {}

LiteMainPageViewModel::LiteMainPageViewModel(GameLibrarySource &source, QObject *parent)
    : BaseViewModel(parent)
    , m_source(source) {}

QCoro::Task<> LiteMainPageViewModel::init() {
    m_listeners = {
        connect(&m_source, &GameLibrarySource::allSupportGamesChanged, this,
                &LiteMainPageViewModel::_onGameListChanged),
        connect(&m_source, &GameLibrarySource::autoLoadingChanged, this,
                &LiteMainPageViewModel::_onAutoLoadingStatusChange),
    };
    _onGameListChanged();
    _onAutoLoadingStatusChange();
    co_await load();
}

QCoro::Task<ModResultEnum> LiteMainPageViewModel::load() {
    const OwnerGuard guard(this);
    changeState(PageState::loading);
    m_searchText.clear();
    const ModResultEnum result = co_await reloadLibrary(&m_source, tag);
    if (guard && !isDisposed()) {
        changeState(PageState::normal);
        emit changed();
    }
    co_return result;
}

void LiteMainPageViewModel::_onGameListChanged() {
    GameVOList games;
    for (const GameVO &game : m_source.allSupportGames()) {
        if (showInLibrary(game)) {
            games.append(game);
        }
    }
    log.d(tag, QStringLiteral("_onGameListChanged size ") + QString::number(games.size()));
    sortByStateRank(games);
    m_games = games;
    applySearch();
    selectFirstWhenNone();
    emit changed();
}

void LiteMainPageViewModel::_onAutoLoadingStatusChange() {
    m_autoLoading = m_source.autoLoading();
    emit changed();
}

void LiteMainPageViewModel::filter(const QString &text) {
    m_searchText = text;
    applySearch();
    if (text.isEmpty()) {
        selectFirstWhenNone();
    }
    emit changed();
}

void LiteMainPageViewModel::applySearch() {
    if (m_searchText.isEmpty()) {
        m_filteredGames = m_games;
        return;
    }
    m_filteredGames = matchingGames(m_games, m_searchText);
    const bool selectionShown =
        std::any_of(m_filteredGames.cbegin(), m_filteredGames.cend(),
                    [this](const GameVO &game) { return game.gameId == m_selectedGameId; });
    if (!selectionShown) {
        m_selectedGameId = -1;
    }
}

void LiteMainPageViewModel::selectFirstWhenNone() {
    if (m_selectedGameId == -1 && !m_games.isEmpty()) {
        m_selectedGameId = m_games.first().gameId;
    }
}

bool LiteMainPageViewModel::_match(const GameVO &game, const QString &query) {
    return PinyinSearch::matches(game.name, query);
}

std::optional<GameVO> LiteMainPageViewModel::getSelectItem() const {
    for (const GameVO &game : m_games) {
        if (game.gameId == m_selectedGameId) {
            return game;
        }
    }
    return std::nullopt;
}

void LiteMainPageViewModel::selectItem(qint64 gameId) {
    m_selectedGameId = gameId;
    emit changed();
}

QVariantList LiteMainPageViewModel::shownGamesForQml() const {
    QVariantList result;
    result.reserve(shownGames().size());
    for (const GameVO &game : shownGames()) {
        result.append(QVariant::fromValue(game));
    }
    return result;
}

QVariant LiteMainPageViewModel::selectedGameForQml() const {
    const std::optional<GameVO> game = getSelectItem();
    return game ? QVariant::fromValue(*game) : QVariant::fromValue(nullptr);
}

QCoro::QmlTask LiteMainPageViewModel::start() {
    return init();
}

QCoro::QmlTask LiteMainPageViewModel::reload() {
    return [](QPointer<LiteMainPageViewModel> self) -> QCoro::Task<int> {
        const ModResultEnum result = co_await self->load();
        co_return modResultNumber(result);
    }(this);
}

QCoro::QmlTask LiteMainPageViewModel::installModForGame(const GameVO &game) {
    return [](GameLibrarySource *source, qint64 gameId) -> QCoro::Task<QString> {
        const ModResultEnum result = co_await source->installMod(gameId, true);
        co_return toText(result).section(QLatin1Char('.'), 1);
    }(&m_source, game.gameId);
}

QCoro::QmlTask LiteMainPageViewModel::deleteModForGame(const GameVO &game) {
    const bool modPresent =
        game.modState == SteloState::steloInstalled || game.modState == SteloState::steloNeedUpdate;
    return [](GameLibrarySource *source, qint64 gameId, bool present) -> QCoro::Task<bool> {
        if (!present) {
            co_return false;
        }
        co_return co_await source->deleteMod(gameId);
    }(&m_source, game.gameId, modPresent);
}

QCoro::QmlTask LiteMainPageViewModel::updateMod(const GameVO &game) {
    return [](GameLibrarySource *source, qint64 gameId) -> QCoro::Task<bool> {
        co_return co_await source->updateMod(gameId) == ModResultEnum::success;
    }(&m_source, game.gameId);
}

QCoro::QmlTask LiteMainPageViewModel::reInstallModForGame(const GameVO &game) {
    return [](GameLibrarySource *source, qint64 gameId) -> QCoro::Task<bool> {
        co_return co_await source->reinstallMod(gameId) == ModResultEnum::success;
    }(&m_source, game.gameId);
}

QCoro::QmlTask LiteMainPageViewModel::reConfigConfig(const GameVO &game) {
    return m_source.reConfigGame(game.gameId, false);
}

QCoro::QmlTask LiteMainPageViewModel::updateConfig(const GameVO &game) {
    return m_source.reConfigGame(game.gameId, true);
}

QCoro::Task<GameStart> LiteMainPageViewModel::_startGame(GameVO game) {
    if (!game.launchCmd) {
        return []() -> QCoro::Task<GameStart> {
            co_return GameStart{};
        }();
    }
    GameLibrarySource *source = &m_source;
    return startGameGuarded([source](GameVO started) { return source->startGame(std::move(started)); },
                            std::move(game), QStringLiteral("LiteMainPage"));
}

QCoro::QmlTask LiteMainPageViewModel::_startGame(const QVariant &game) {
    return startToastKey(_startGame(game.value<GameVO>()));
}

void LiteMainPageViewModel::onDispose() {
    for (const QMetaObject::Connection &listener : std::as_const(m_listeners)) {
        disconnect(listener);
    }
    m_listeners.clear();
}

} // namespace stelo

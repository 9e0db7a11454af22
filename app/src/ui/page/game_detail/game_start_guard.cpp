#include "ui/page/game_detail/game_start_guard.h"

#include "ui/widget/game/game_stelo_status_presenter.h"
#include "utils/log/fe_log.h"

#include <exception>

namespace stelo {

QCoro::Task<GameStart> startGameGuarded(std::function<QCoro::Task<GameStart>(GameVO game)> start, GameVO game,
                                        QString tag) {
    log.d(tag, QStringLiteral("startGame ") + game.name);
    try {
        co_return co_await start(game);
    } catch (const std::exception &error) {
        log.w(tag, QStringLiteral("start of ") + game.name + QStringLiteral(" failed: ") +
                       QString::fromUtf8(error.what()));
    } catch (...) {
        log.w(tag, QStringLiteral("start of ") + game.name + QStringLiteral(" failed"));
    }
    co_return GameStart{};
}

QCoro::Task<QString> startToastKey(QCoro::Task<GameStart> start) {
    co_return GameSteloStatusPresenter::startFailureKey(co_await std::move(start));
}

} // namespace stelo

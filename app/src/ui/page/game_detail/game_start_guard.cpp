#include "ui/page/game_detail/game_start_guard.h"

#include "utils/log/fe_log.h"

#include <exception>

namespace stelo {

QCoro::Task<bool> startGameGuarded(std::function<QCoro::Task<bool>(GameVO game)> start, GameVO game,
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
    co_return false;
}

} // namespace stelo

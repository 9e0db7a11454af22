#include "playwatch/playwatch.h"

namespace stelo {

QCoro::Task<> Playwatch::addGame(int platform, QString gameId, QString exeName) const {
    return PlaywatchPlatform::instance().addGame(platform, std::move(gameId), std::move(exeName));
}

GameStatusStream *Playwatch::onAllGameStatusStream() const {
    return PlaywatchPlatform::instance().onAllGameStatusStream();
}

} // namespace stelo

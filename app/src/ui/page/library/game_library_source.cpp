#include "ui/page/library/game_library_source.h"

#include "flavors/f.h"
#include "ui/page/library/app_game_library_source.h"
#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"

#include <QPointer>

#include <exception>

namespace stelo {
namespace {

QPointer<GameLibrarySource> &installed() {
    static QPointer<GameLibrarySource> source;
    return source;
}

} // namespace

GameLibrarySource &GameLibrarySource::current() {
    if (installed()) {
        return *installed();
    }
    static AppGameLibrarySource application;
    return application;
}

void GameLibrarySource::setCurrent(GameLibrarySource *source) {
    installed() = source;
}

bool GameLibrarySource::startingUp() const {
    return false;
}

QCoro::Task<ModResultEnum> GameLibrarySource::startUpModList() {
    return loadModList();
}

QCoro::Task<ModResultEnum> reloadLibrary(GameLibrarySource *source, QString tag) {
    // A source that goes while a step runs (a test's own library) ends the reload there.
    const OwnerGuard guard(source);
    try {
        // Loading it all again beside the start-up would ask the backend for everything twice.
        if (source->startingUp()) {
            co_return co_await guarded(guard, source->startUpModList());
        }
        co_await guarded(guard, source->waitForLocalApps());
        co_await guarded(guard, source->loadingAll());
        const ModResultEnum result = co_await guarded(guard, source->loadModList());
        source->checkAllOta();
        co_return result;
    } catch (const OwnerGone &) {
        log.d(tag, "load ended: the library is gone");
    } catch (const std::exception &error) {
        log.e(tag, QStringLiteral("load failed"), LogError(QString::fromUtf8(error.what())));
    }
    co_return ModResultEnum::jsonLoadFailed;
}

bool showInLibrary(const GameVO &game) {
    GameShowFacts facts;
    facts.isVortia = game.platform == GamePlatformType::vortia;
    facts.showTag = static_cast<int>(game.showTag.value_or(0));
    facts.isOrigin3D = game.type == GameType::origin3D;
    return F::supportGameShow(facts);
}

} // namespace stelo

#include "support/ui/fake_game_library.h"

#include <QTimer>

#include <qcorosignal.h>
#include <qcorotimer.h>

#include <stdexcept>

namespace stelo::test {
namespace {

QCoro::Task<> untilReleased(QPointer<StepHold> hold) {
    co_await qCoro(hold.data(), &StepHold::released);
}

QCoro::Task<> briefly() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

} // namespace

void FakeGameLibrary::setAllSupportGames(const GameVOList &games) {
    m_allSupport = games;
    emit allSupportGamesChanged();
}

void FakeGameLibrary::setNotSupportGames(const GameVOList &games) {
    m_notSupport = games;
    emit notSupportGamesChanged();
}

void FakeGameLibrary::setAutoLoading(bool autoLoading) {
    m_autoLoading = autoLoading;
    emit autoLoadingChanged();
}

void FakeGameLibrary::setGames(const QVariantList &games) {
    GameVOList list;
    for (const QVariant &entry : games) {
        const QVariantMap map = entry.toMap();
        GameVO game = makeGame(
            map.value(QStringLiteral("gameId"), list.size() + 1).toLongLong(),
            map.value(QStringLiteral("name")).toString(),
            enumFromName<SteloState>(map.value(QStringLiteral("modState")).toString())
                .value_or(SteloState::steloNotInstall),
            enumFromName<GameType>(map.value(QStringLiteral("type")).toString()).value_or(GameType::mod3D),
            enumFromName<GamePlatformType>(map.value(QStringLiteral("platform")).toString())
                .value_or(GamePlatformType::steam),
            map.value(QStringLiteral("addTimeMillis"), -1).toLongLong());
        game.source = enumFromName<GameSource>(map.value(QStringLiteral("source")).toString())
                          .value_or(GameSource::official);
        if (map.contains(QStringLiteral("coverImageUrl"))) {
            game.coverImageUrl = map.value(QStringLiteral("coverImageUrl")).toString();
        }
        if (map.contains(QStringLiteral("iconPath"))) {
            game.iconPath = map.value(QStringLiteral("iconPath")).toString();
        }
        game.configState = enumFromName<ConfigState>(map.value(QStringLiteral("configState")).toString())
                               .value_or(ConfigState::notInstall);
        if (map.contains(QStringLiteral("launchCmd"))) {
            game.launchCmd = map.value(QStringLiteral("launchCmd")).toString();
        }
        if (map.contains(QStringLiteral("showTag"))) {
            game.showTag = map.value(QStringLiteral("showTag")).toLongLong();
        }
        if (map.contains(QStringLiteral("appId"))) {
            game.appId = map.value(QStringLiteral("appId")).toString();
        }
        list.append(game);
    }
    setAllSupportGames(list);
}

void FakeGameLibrary::setGeneratedGames(int count, int showTag) {
    GameVOList list;
    list.reserve(count);
    for (int index = 0; index < count; ++index) {
        const auto state = static_cast<SteloState>(index % 4);
        GameVO game = makeGame(index + 1, QStringLiteral("Game %1").arg(index + 1), state, GameType::mod3D,
                               GamePlatformType::steam, 1000 + index);
        game.showTag = showTag;
        list.append(game);
    }
    setAllSupportGames(list);
}

void FakeGameLibrary::record(const QString &name) {
    calls.append(name);
    if (name == throwingStep) {
        throw std::runtime_error("fake failure");
    }
}

QCoro::Task<> FakeGameLibrary::step(const QString &name) {
    record(name);
    return holds(name) ? untilReleased(hold) : briefly();
}

QCoro::Task<> FakeGameLibrary::waitForLocalApps() {
    co_await step(QStringLiteral("waitForLocalApps"));
}

QCoro::Task<bool> FakeGameLibrary::loadingAll() {
    co_await step(QStringLiteral("loadingAll"));
    co_return false;
}

QCoro::Task<ModResultEnum> FakeGameLibrary::loadModList() {
    const QString name = QStringLiteral("loadModList");
    const bool held = holds(name);
    const ModResultEnum result = loadResult;
    co_await step(name);
    if (!held && publishOnLoad) {
        setAllSupportGames(*publishOnLoad);
    }
    co_return result;
}

void FakeGameLibrary::checkAllOta() {
    record(QStringLiteral("checkAllOta"));
}

QCoro::Task<ModResultEnum> FakeGameLibrary::installMod(qint64 gameId, bool withConfig) {
    calls.append(QStringLiteral("installMod %1 %2").arg(gameId).arg(withConfig ? "true" : "false"));
    co_return ModResultEnum::success;
}

QCoro::Task<ModResultEnum> FakeGameLibrary::reinstallMod(qint64 gameId) {
    calls.append(QStringLiteral("reinstallMod %1").arg(gameId));
    co_return ModResultEnum::modInstallFailed;
}

QCoro::Task<ModResultEnum> FakeGameLibrary::updateMod(qint64 gameId) {
    calls.append(QStringLiteral("updateMod %1").arg(gameId));
    co_return ModResultEnum::success;
}

QCoro::Task<bool> FakeGameLibrary::deleteMod(qint64 gameId) {
    calls.append(QStringLiteral("deleteMod %1").arg(gameId));
    co_return true;
}

QCoro::Task<bool> FakeGameLibrary::reConfigGame(qint64 gameId, bool update) {
    calls.append(QStringLiteral("reConfigGame %1 %2").arg(gameId).arg(update ? "true" : "false"));
    co_return true;
}

QCoro::Task<GameStart> FakeGameLibrary::startGame(GameVO game) {
    calls.append(QStringLiteral("startGame %1").arg(game.gameId));
    co_return GameStart{.launched = true, .modNotPlaced = game.gameId == modNotPlacedGameId};
}

GameVO makeGame(qint64 gameId, const QString &name, SteloState state, GameType type,
                GamePlatformType platform, qint64 addTimeMillis) {
    GameVO game;
    game.isSupport = true;
    game.gameId = gameId;
    game.name = name;
    game.modState = state;
    game.type = type;
    game.platform = platform;
    game.addTimeMillis = addTimeMillis;
    game.showTag = 0;
    return game;
}

} // namespace stelo::test

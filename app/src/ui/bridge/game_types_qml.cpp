#include "ui/bridge/game_types_qml.h"

#include "ui/page/library/game_list_order.h"

namespace stelo {
namespace {

template <typename E> int indexOf(const QString &name) {
    const std::optional<E> value = enumFromName<E>(name);
    return value ? static_cast<int>(*value) : -1;
}

} // namespace

GameStates::GameStates(QObject *parent)
    : QObject(parent) {}

int GameStates::steloStateIndex(const QString &name) {
    return indexOf<SteloState>(name);
}

int GameStates::configStateIndex(const QString &name) {
    return indexOf<ConfigState>(name);
}

QString GameStates::steloStateName(const QString &name) {
    const std::optional<SteloState> state = enumFromName<SteloState>(name);
    return state ? SteloStateExt::stateName(*state) : QString();
}

QString GameStates::configStateName(const QString &name) {
    const std::optional<ConfigState> state = enumFromName<ConfigState>(name);
    return state ? ConfigStateExt::stateName(*state) : QString();
}

int GameStates::stateRank(const GameVO &game) {
    return stelo::stateRank(game);
}

} // namespace stelo

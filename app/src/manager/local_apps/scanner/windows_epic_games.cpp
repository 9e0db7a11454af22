#include "manager/local_apps/scanner/windows_epic_games.h"

namespace stelo {

WindowsEpicGames &WindowsEpicGames::getInstance() {
    static auto *instance = new WindowsEpicGames();
    return *instance;
}

QCoro::Task<QList<LocalApp>> WindowsEpicGames::scanLocalApps() {
    co_return QList<LocalApp>();
}

} // namespace stelo

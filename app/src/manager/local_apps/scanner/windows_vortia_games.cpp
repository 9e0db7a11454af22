#include "manager/local_apps/scanner/windows_vortia_games.h"

namespace stelo {

WindowsVortiaGames &WindowsVortiaGames::getInstance() {
    static auto *instance = new WindowsVortiaGames();
    return *instance;
}

QCoro::Task<QList<LocalApp>> WindowsVortiaGames::scanLocalApps() {
    co_return QList<LocalApp>();
}

} // namespace stelo

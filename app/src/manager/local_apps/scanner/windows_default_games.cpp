/*
 * A singleton scanner whose scan finishes at once with an empty list, whatever is installed.
 */
#include "manager/local_apps/scanner/windows_default_games.h"

namespace stelo {

WindowsDefaultGames &WindowsDefaultGames::getInstance() {
    static auto *instance = new WindowsDefaultGames();
    return *instance;
}

QCoro::Task<QList<LocalApp>> WindowsDefaultGames::scanLocalApps() {
    co_return QList<LocalApp>();
}

} // namespace stelo

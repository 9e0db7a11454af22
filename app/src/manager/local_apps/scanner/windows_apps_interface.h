#pragma once

// What every launcher scanner of the game library offers: the games installed through its
// launcher, as LocalApp records that were never stored.

#include "utils/struct/local_app.h"

#include <QCoroTask>
#include <QList>

namespace stelo {

class WindowsAppsInterface {
public:
    virtual ~WindowsAppsInterface() = default;

    // An empty list when the launcher is not installed. Never throws: a scanner logs its own
    // errors and returns what it found.
    virtual QCoro::Task<QList<LocalApp>> scanLocalApps() = 0;
};

} // namespace stelo

#pragma once

#include <QGuiApplication>

namespace stelo {

// The application's hook into the toolkit's start: the host creates the application object
// before the start-up sequence runs, so there is nothing left to set up here.
class SteloAppBinding {
public:
    static QGuiApplication *ensureInitialized();
};

} // namespace stelo

#pragma once

// What every QML engine of the application needs before it loads a page: the Stelo module's
// import path, the picture providers (brand pictures, game covers) and the registered font
// families.

class QQmlEngine;

namespace stelo {

class EngineServices {
public:
    static void install(QQmlEngine *engine);
};

} // namespace stelo

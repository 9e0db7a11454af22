#include "ui/shell/stelo_app_binding.h"

namespace stelo {

QGuiApplication *SteloAppBinding::ensureInitialized() {
    return qGuiApp;
}

} // namespace stelo

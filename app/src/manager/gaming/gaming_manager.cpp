#include "manager/gaming/gaming_manager.h"

namespace stelo {

GamingManager &GamingManager::getInstance() {
    static auto *instance = new GamingManager();
    return *instance;
}

QCoro::Task<> GamingManager::initInternal() {
    co_return;
}

} // namespace stelo

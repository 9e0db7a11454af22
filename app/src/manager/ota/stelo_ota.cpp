#include "manager/ota/stelo_ota.h"

namespace stelo {

SteloOta &SteloOta::getInstance() {
    static auto *instance = new SteloOta();
    return *instance;
}

QCoro::Task<> SteloOta::initInternal() {
    co_return;
}

QCoro::Task<> SteloOta::checkOta(ModuleType type) {
    Q_UNUSED(type);
    co_return;
}

} // namespace stelo

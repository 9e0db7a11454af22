#include "z_root_state.h"

#include "z_container_manager.h"

namespace stelo {

ZRootState::ZRootState(QObject *parent)
    : QObject(parent) {
    // The connection ends with this object.
    connect(&ZContainerManager::getInstance(), &ZContainerManager::enableZChanged, this,
            &ZRootState::enableZChanged);
}

bool ZRootState::enableZ() const {
    return ZContainerManager::getInstance().enableZ();
}

} // namespace stelo

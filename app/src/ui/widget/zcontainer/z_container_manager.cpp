#include "z_container_manager.h"

#include <QQmlEngine>

namespace stelo {

ZContainerManager &ZContainerManager::getInstance() {
    static auto *instance = new ZContainerManager();
    return *instance;
}

ZContainerManager *ZContainerManager::create(QQmlEngine *, QJSEngine *) {
    ZContainerManager *instance = &getInstance();
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void ZContainerManager::setEnableZ(bool enableZ) {
    if (enableZ == m_enableZ) {
        return;
    }
    m_enableZ = enableZ;
    emit enableZChanged(enableZ);
}

} // namespace stelo

#include "manager/business/cache/cache_manager.h"

namespace stelo {

CacheManager &CacheManager::getInstance() {
    static CacheManager instance;
    return instance;
}

const CacheRepoBase *CacheManager::find(const QString &apiName) const {
    const auto found = m_repositories.find(apiName);
    return found == m_repositories.end() ? nullptr : found->second.get();
}

} // namespace stelo

#include "manager/business/cache/cache_manager.h"

#include "manager/locale/language_region_repo.h"

namespace stelo {

CacheManager::CacheManager() {
    QObject::connect(&LanguageRegionRepo::getInstance(), &LanguageRegionRepo::languageChanged,
                     [this] { clear(); });
}

CacheManager &CacheManager::getInstance() {
    // Never destroyed, like the language repository whose signal holds a pointer to it.
    static auto *instance = new CacheManager();
    return *instance;
}

const CacheRepoBase *CacheManager::find(const QString &apiName) const {
    const auto found = m_repositories.find(apiName);
    return found == m_repositories.end() ? nullptr : found->second.get();
}

} // namespace stelo

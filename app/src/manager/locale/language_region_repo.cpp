#include "manager/locale/language_region_repo.h"

namespace stelo {

LanguageRegionRepo &LanguageRegionRepo::getInstance()
{
    static auto *instance = new LanguageRegionRepo();
    return *instance;
}

QCoro::Task<> LanguageRegionRepo::initInternal() { co_return; }

} // namespace stelo

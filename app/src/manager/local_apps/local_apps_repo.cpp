#include "manager/local_apps/local_apps_repo.h"

namespace stelo {

LocalAppsRepo &LocalAppsRepo::getInstance()
{
    static auto *instance = new LocalAppsRepo();
    return *instance;
}

QCoro::Task<> LocalAppsRepo::initInternal() { co_return; }

} // namespace stelo

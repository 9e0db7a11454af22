#include "manager/database/database_manager.h"

namespace stelo {

DatabaseManager &DatabaseManager::getInstance()
{
    static auto *instance = new DatabaseManager();
    return *instance;
}

QCoro::Task<> DatabaseManager::initInternal() { co_return; }

} // namespace stelo

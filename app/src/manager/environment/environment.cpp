#include "manager/environment/environment.h"

namespace stelo {

Environment &Environment::getInstance()
{
    static auto *instance = new Environment();
    return *instance;
}

QCoro::Task<> Environment::initInternal() { co_return; }

} // namespace stelo

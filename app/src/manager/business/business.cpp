#include "manager/business/business.h"

namespace stelo {

Business &Business::getInstance()
{
    static auto *instance = new Business();
    return *instance;
}

QCoro::Task<> Business::initInternal() { co_return; }

} // namespace stelo

#include "utils/sp/sp_util.h"

namespace stelo {

SpUtil &SpUtil::getInstance()
{
    static auto *instance = new SpUtil();
    return *instance;
}

QCoro::Task<> SpUtil::initInternal() { co_return; }

} // namespace stelo

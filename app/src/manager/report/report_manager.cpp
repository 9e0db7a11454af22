#include "manager/report/report_manager.h"

namespace stelo {

ReportManager &ReportManager::getInstance() {
    static auto *instance = new ReportManager();
    return *instance;
}

QCoro::Task<> ReportManager::initInternal() {
    co_return;
}

} // namespace stelo

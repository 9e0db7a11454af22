#include "manager/report/report_manager.h"

namespace stelo {

ReportManager &ReportManager::getInstance() {
    static auto *instance = new ReportManager();
    return *instance;
}

QCoro::Task<> ReportManager::initInternal() {
    co_return;
}

QCoro::Task<bool> ReportManager::reportEvent(QString eventName, std::optional<ReportParams> params) {
    Q_UNUSED(eventName);
    Q_UNUSED(params);
    co_return false;
}

} // namespace stelo

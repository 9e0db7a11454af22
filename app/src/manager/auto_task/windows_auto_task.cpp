#include "manager/auto_task/windows_auto_task.h"

namespace stelo {

WindowsAutoTask &WindowsAutoTask::getInstance() {
    static auto *instance = new WindowsAutoTask();
    return *instance;
}

QCoro::Task<> WindowsAutoTask::initInternal() {
    co_return;
}

} // namespace stelo

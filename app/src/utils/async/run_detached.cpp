#include "utils/async/run_detached.h"

#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"

namespace stelo {
namespace {

QCoro::Task<> guarded(QCoro::Task<> task, QString tag) {
    try {
        co_await std::move(task);
    } catch (const OwnerGone &) {
        log.d(tag, "task ended: its owner is gone");
    } catch (...) {
        log.e(tag, "unhandled error in a task started without awaiting", LogError(std::current_exception()));
    }
}

} // namespace

void runDetached(QCoro::Task<> task, QString tag) {
    // The coroutine frame keeps itself alive until it ends; the Task handle may go.
    guarded(std::move(task), std::move(tag));
}

} // namespace stelo

#pragma once

// Starting a task without awaiting it. An exception in a task that nobody awaits would
// otherwise be lost, so it is logged at error level under the given tag. A task whose owner went
// away (OwnerGone, see owner_guard.h) ends quietly.

#include <QCoroTask>
#include <QString>

namespace stelo {

void runDetached(QCoro::Task<> task, QString tag);

template <typename T> void runDetached(QCoro::Task<T> task, QString tag) {
    runDetached(
        [](QCoro::Task<T> inner) -> QCoro::Task<> {
            co_await std::move(inner);
        }(std::move(task)),
        std::move(tag));
}

} // namespace stelo

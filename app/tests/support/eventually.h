#pragma once

// Runs the event loop until a condition holds, for results that arrive from other threads or
// processes; false when the time is up first.

#include <QCoreApplication>
#include <QElapsedTimer>

namespace stelo::test {

template <typename Condition> bool eventually(Condition condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace stelo::test

#pragma once

// Runs the event loop until a condition holds, for results that arrive from other threads or
// processes; false when the time is up first.

#include <QCoreApplication>
#include <QElapsedTimer>

namespace stelo::test {

// The longest a test waits for what drawn frames bring (an animation's end, a picture shown) and
// for what another thread or process brings (a bus call, a player's position, a window manager's
// answer): the animations of a test program advance one fixed step a frame
// (fixed_animation_step.h), and on a loaded machine the frames and the other side come slowly. A
// bound, never a measure: a passing test does not wait it out.
inline constexpr int kFramesWaitMs = 60000;

template <typename Condition> bool eventually(Condition condition, int timeoutMs = kFramesWaitMs) {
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

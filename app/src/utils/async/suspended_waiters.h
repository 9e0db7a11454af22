#pragma once

// Coroutines suspended until something of their owner changes ("ready", "settled"). The owner
// wakes them all when that may have happened, and ends them from its destructor: a waiter nothing
// can wake any more would stay suspended for ever, and so would whoever awaits it. A woken
// waiter checks its owner's guard first and then ended(); an ended list suspends nobody.

#include <QtGlobal>

#include <coroutine>
#include <vector>

namespace stelo {

class SuspendedWaiters {
public:
    class Awaiter {
    public:
        explicit Awaiter(SuspendedWaiters &waiters)
            : m_waiters(waiters) {}
        bool await_ready() const noexcept { return m_waiters.m_ended; }
        void await_suspend(std::coroutine_handle<> waiter) { m_waiters.m_suspended.push_back(waiter); }
        void await_resume() const noexcept {}

    private:
        SuspendedWaiters &m_waiters;
    };

    SuspendedWaiters() = default;
    SuspendedWaiters(const SuspendedWaiters &) = delete;
    SuspendedWaiters &operator=(const SuspendedWaiters &) = delete;

    // co_await wait() suspends the caller until the next wakeAll() or end().
    Awaiter wait() { return Awaiter(*this); }

    // Resumes every waiter suspended now. A resumed waiter may wait again or destroy the owner,
    // so the list is taken out before the first one goes on.
    void wakeAll() {
        std::vector<std::coroutine_handle<>> suspended;
        suspended.swap(m_suspended);
        for (std::coroutine_handle<> waiter : suspended) {
            waiter.resume();
        }
    }

    // The owner is going: every waiter is resumed to find ended() true.
    void end() {
        m_ended = true;
        wakeAll();
    }

    bool ended() const { return m_ended; }
    qsizetype size() const { return static_cast<qsizetype>(m_suspended.size()); }

private:
    std::vector<std::coroutine_handle<>> m_suspended;
    bool m_ended = false;
};

} // namespace stelo

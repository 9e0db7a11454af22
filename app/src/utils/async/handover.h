#pragma once

// The result of work done on another thread, on its way back to the thread that awaits it. The
// value (or the work's exception) passes under a lock of ours, and a QFuture only wakes the
// awaiter: Qt's futures and event queue lock inside Qt, where ThreadSanitizer does not look, so a
// value carried by them would look unordered to it, while this lock shows the order. A report of
// the sanitizer then means a race in our own code.

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace stelo {

template <typename Result> class Handover {
public:
    Handover()
        : m_woken(m_wake.future()) {
        m_wake.start();
    }

    // On the working thread: runs work, keeps its result or exception and wakes the awaiter. The
    // value and the exception move in whole, so nothing of them is left to this thread.
    template <typename Work> void produce(Work &work) {
        {
            std::optional<Stored> value;
            std::exception_ptr error;
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                } else {
                    value.emplace(work());
                }
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard lock(m_mutex);
            m_value = std::move(value);
            m_error = std::move(error);
        }
        m_wake.finish();
    }

    // On the awaiting thread: completes with the work's result or rethrows its exception. Both
    // are taken out, so whichever thread lets the handover go frees nothing the awaiter used.
    QCoro::Task<Result> result() {
        co_await m_woken;
        const std::lock_guard lock(m_mutex);
        if (std::exception_ptr error = std::exchange(m_error, nullptr)) {
            std::rethrow_exception(error);
        }
        if constexpr (std::is_void_v<Result>) {
            co_return;
        } else {
            std::optional<Stored> value = std::exchange(m_value, std::nullopt);
            co_return std::move(*value);
        }
    }

private:
    // Work without a result leaves the value empty.
    struct Nothing {};
    using Stored = std::conditional_t<std::is_void_v<Result>, Nothing, Result>;

    QPromise<void> m_wake;
    QFuture<void> m_woken;
    std::mutex m_mutex;
    std::optional<Stored> m_value;
    std::exception_ptr m_error;
};

} // namespace stelo

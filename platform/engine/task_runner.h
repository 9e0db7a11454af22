#pragma once

// Where the messenger runs handlers and replies: the host's UI thread. The application posts to
// Qt's event loop; a host without Qt (a plugin's tests, a benchmark) runs a LoopTaskRunner on the
// thread that plays the UI thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace stelo::engine {

class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    // Runs task later on the UI thread. Callable from any thread; never waits for the task.
    virtual void post(std::function<void()> task) = 0;
};

class LoopTaskRunner final : public TaskRunner {
public:
    void post(std::function<void()> task) override;

    // Runs what is queued on the calling thread; returns how many tasks ran.
    size_t runPending();
    // Runs tasks as they arrive until done() holds or the time is up; returns done().
    bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
};

} // namespace stelo::engine

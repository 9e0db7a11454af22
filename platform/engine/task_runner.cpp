#include "engine/task_runner.h"

namespace stelo::engine {

void LoopTaskRunner::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_posted.notify_one();
}

size_t LoopTaskRunner::runPending() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
    }
    for (auto &task : tasks) {
        task();
    }
    return tasks.size();
}

bool LoopTaskRunner::runUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        {
            std::unique_lock lock(m_mutex);
            if (!m_posted.wait_until(lock, deadline, [this] { return !m_tasks.empty(); })) {
                return done();
            }
        }
        runPending();
    }
    return true;
}

} // namespace stelo::engine

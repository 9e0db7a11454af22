#include "manager/database/database_thread.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace stelo {

// Lives on the database thread; every event it gets runs one job.
class DatabaseThread::Runner final : public QObject {
public:
    explicit Runner(DatabaseThread *owner)
        : m_owner(owner) {}

protected:
    void customEvent(QEvent *) override { m_owner->runNext(); }

private:
    DatabaseThread *m_owner;
};

DatabaseThread::DatabaseThread()
    : m_runner(new Runner(this)) {
    m_thread.setObjectName(QStringLiteral("database"));
    m_runner->moveToThread(&m_thread);
    m_thread.start();
}

DatabaseThread::~DatabaseThread() {
    // The last job ends the thread's event loop, after every job started before it.
    runAndWait([this] { m_thread.quit(); });
    m_thread.wait();
    // The thread has ended, so nothing can still be delivered to the runner.
    delete m_runner;
}

void DatabaseThread::post(std::function<void()> job) {
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    // The event only wakes the thread; the job itself is in the queue.
    QCoreApplication::postEvent(m_runner, new QEvent(QEvent::User));
}

void DatabaseThread::runNext() {
    std::function<void()> job;
    {
        const std::lock_guard lock(m_mutex);
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
    job();
}

void DatabaseThread::runAndWait(const std::function<void()> &work) {
    runAndWaitAtMost(work, std::nullopt);
}

bool DatabaseThread::runAndWait(const std::function<void()> &work, std::chrono::milliseconds bound) {
    return runAndWaitAtMost(work, bound);
}

bool DatabaseThread::runAndWaitAtMost(const std::function<void()> &work,
                                      std::optional<std::chrono::milliseconds> bound) {
    // Shared with the job, which may run after a bounded wait has given up.
    auto done = std::make_shared<bool>(false);
    post([this, work, done] {
        work();
        const std::lock_guard lock(m_mutex);
        *done = true;
        m_ran.notify_all();
    });
    const auto ran = [&done] {
        return *done;
    };
    std::unique_lock lock(m_mutex);
    if (!bound) {
        m_ran.wait(lock, ran);
        return true;
    }
    return m_ran.wait_for(lock, *bound, ran);
}

} // namespace stelo

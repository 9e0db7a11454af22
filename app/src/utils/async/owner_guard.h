#pragma once

// A task started without being awaited, or a worker's result on its way back, may outlive the
// object that started it. Such a task takes an OwnerGuard of its owner when it starts and, after
// each suspension, either asks alive() or lets guarded()/ensureAlive() end it: OwnerGone unwinds
// the task's frame without touching the owner, and runDetached() ends it quietly.
//
// A QObject owner is watched through QPointer; any other owner keeps a LifeToken member, which
// marks the end of its life when it is destroyed.

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

namespace stelo {

// Thrown by a guard whose owner is gone; not a std::exception, so no error handler of the task
// mistakes it for a failure of the work.
struct OwnerGone {};

// The life of an owner that is not a QObject: a member of it, destroyed with it.
class LifeToken {
public:
    LifeToken() = default;
    LifeToken(const LifeToken &) = delete;
    LifeToken &operator=(const LifeToken &) = delete;

private:
    friend class OwnerGuard;
    std::shared_ptr<const bool> m_life = std::make_shared<const bool>(true);
};

class OwnerGuard {
public:
    explicit OwnerGuard(const QObject *owner);
    explicit OwnerGuard(const LifeToken &token);

    bool alive() const;
    explicit operator bool() const { return alive(); }
    // Throws OwnerGone when the owner is gone.
    void ensureAlive() const;

private:
    QPointer<const QObject> m_object;
    std::weak_ptr<const bool> m_token;
    bool m_watchesObject = false;
};

// Awaits task and completes with its result while the owner lives; throws OwnerGone when the
// owner went while the task ran, so the caller's next line never meets a destroyed owner.
template <typename T> QCoro::Task<T> guarded(OwnerGuard guard, QCoro::Task<T> task) {
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        guard.ensureAlive();
    } else {
        T result = co_await std::move(task);
        guard.ensureAlive();
        co_return result;
    }
}

} // namespace stelo

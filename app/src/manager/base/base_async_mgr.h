#pragma once

// Base of every manager: start once, report a failed start through a hook, and tell waiters
// when the data is ready. A manager is ready once its start-up has ended, failed or not.
// A manager destroyed before it is ready ends its waiters with OwnerGone: a waiter that nothing
// can wake any more would otherwise stay suspended for ever, and so would whoever awaits it.

#include "utils/async/suspended_waiters.h"
#include "utils/log/stack_trace.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <exception>

namespace stelo {

class BaseAsyncMgr : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dataReady READ dataReady NOTIFY dataReadyChanged)

public:
    // Runs initInternal once; false when the manager was already ready or another call is
    // starting it (that call is awaited first), else true.
    QCoro::Task<bool> init();
    // Completes when dataReady is true (at once when it already is); throws OwnerGone when the
    // manager is destroyed first.
    QCoro::Task<> waitForDataReady();

    bool dataReady() const { return m_dataReady; }
    // The class name without namespace: the tag of the manager's log lines.
    QString tag() const;

signals:
    void dataReadyChanged(bool ready);

protected:
    explicit BaseAsyncMgr(QObject *parent = nullptr);
    ~BaseAsyncMgr() override;

    // How many callers of waitForDataReady are suspended.
    qsizetype waiters() const { return m_waiters.size(); }

    virtual QCoro::Task<> initInternal() = 0;
    virtual QCoro::Task<> initError(std::exception_ptr error, StackTrace stackTrace);

private:
    void markDataReady();

    bool m_started = false;
    bool m_dataReady = false;
    SuspendedWaiters m_waiters;
};

} // namespace stelo

#include "manager/base/base_async_mgr.h"

#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"

#include <QMetaObject>

namespace stelo {

BaseAsyncMgr::BaseAsyncMgr(QObject *parent)
    : QObject(parent) {}

BaseAsyncMgr::~BaseAsyncMgr() {
    m_waiters.end();
}

QString BaseAsyncMgr::tag() const {
    const QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QCoro::Task<bool> BaseAsyncMgr::init() {
    log.d(tag(), "init");
    if (m_dataReady) {
        co_return false;
    }
    if (m_started) {
        co_await waitForDataReady();
        co_return false;
    }
    m_started = true;
    // A manager destroyed while it starts (a test's own instance) ends the start quietly.
    const OwnerGuard guard(this);
    std::exception_ptr failure;
    StackTrace stackTrace;
    try {
        co_await guarded(guard, initInternal());
    } catch (const OwnerGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
        stackTrace = StackTrace::current();
    }
    if (failure) {
        try {
            co_await guarded(guard, initError(failure, stackTrace));
        } catch (const OwnerGone &) {
            throw;
        } catch (...) {
            markDataReady();
            throw;
        }
    }
    markDataReady();
    co_return true;
}

QCoro::Task<> BaseAsyncMgr::waitForDataReady() {
    if (m_dataReady) {
        co_return;
    }
    const OwnerGuard guard(this);
    co_await m_waiters.wait();
    // Woken by the destructor (the base's members still stand) or after it, by a waiter before
    // this one that destroyed the manager.
    if (!guard.alive() || m_waiters.ended()) {
        throw OwnerGone{};
    }
}

QCoro::Task<> BaseAsyncMgr::initError(std::exception_ptr error, StackTrace stackTrace) {
    log.w(tag(), "initError", LogError(error));
    log.w(tag(), QStringLiteral("initError, stackTrace ") + stackTrace.toString());
    co_return;
}

void BaseAsyncMgr::markDataReady() {
    if (m_dataReady) {
        return;
    }
    m_dataReady = true;
    emit dataReadyChanged(true);
    // Waiters go on in a later turn of the loop, after the start-up that made the data ready.
    QMetaObject::invokeMethod(
        this, [this] { m_waiters.wakeAll(); }, Qt::QueuedConnection);
}

} // namespace stelo

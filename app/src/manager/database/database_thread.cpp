#include "manager/database/database_thread.h"

#include <QMetaObject>

namespace stelo {

DatabaseThread::DatabaseThread()
    : m_context(new QObject()) {
    m_thread.setObjectName(QStringLiteral("database"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

DatabaseThread::~DatabaseThread() {
    m_thread.quit();
    m_thread.wait();
    // The thread has ended, so nothing can still be delivered to the context.
    delete m_context;
}

void DatabaseThread::post(std::function<void()> job) {
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

void DatabaseThread::runAndWait(const std::function<void()> &work) {
    QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
}

} // namespace stelo

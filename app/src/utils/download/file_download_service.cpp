#include "utils/download/file_download_service.h"

#include "utils/download/download_log_tag.h"
#include "utils/download/download_worker.h"
#include "utils/download/partial_download.h"
#include "utils/download/plain_file_name.h"
#include "utils/log/fe_log.h"

#include <QFileInfo>

namespace stelo {
FileDownloadService &FileDownloadService::getInstance() {
    static auto *instance = new FileDownloadService();
    return *instance;
}

FileDownloadService::FileDownloadService(DownloadOptions options, QObject *parent)
    : DownloadService(parent)
    , m_worker(new DownloadWorker(options)) {
    qRegisterMetaType<DownloadTask>();
    qRegisterMetaType<DownloadTaskStatus>();
    m_thread.setObjectName(QStringLiteral("downloader"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &DownloadWorker::statusChanged, this, &FileDownloadService::onStatus);
    connect(m_worker, &DownloadWorker::progressChanged, this, &DownloadService::progressChanged);
    m_thread.start();
}

FileDownloadService::~FileDownloadService() {
    m_thread.quit();
    m_thread.wait();
}

bool FileDownloadService::enqueue(const DownloadTask &task) {
    if (!isPlainFileName(task.filename)) {
        log.w(kFileDownloaderTag, QStringLiteral("enqueue %1 refused: %2 is not a plain file name")
                                      .arg(task.taskId, task.filename));
        return false;
    }
    start(task, false);
    return true;
}

bool FileDownloadService::resume(const DownloadTask &task) {
    if (!isPlainFileName(task.filename)) {
        return false;
    }
    if (m_active.contains(task.taskId)) {
        return true;
    }
    if (!PartialDownload::read(task.directory, task.filename, task.url)) {
        return false;
    }
    start(task, true);
    return true;
}

bool FileDownloadService::pause(const DownloadTask &task) {
    if (!task.allowPause || !m_active.contains(task.taskId)) {
        return false;
    }
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, id = task.taskId] { worker->pause(id); });
    return true;
}

bool FileDownloadService::cancel(const DownloadTask &task) {
    if (!isPlainFileName(task.filename)) {
        return false;
    }
    m_active.remove(task.taskId);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, task] { worker->cancel(task); });
    return true;
}

void FileDownloadService::start(const DownloadTask &task, bool resume) {
    m_active.insert(task.taskId);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, task, resume] { worker->start(task, resume); });
}

void FileDownloadService::onStatus(const QString &taskId, DownloadTaskStatus status) {
    if (status == DownloadTaskStatus::enqueued || status == DownloadTaskStatus::running ||
        status == DownloadTaskStatus::waitingToRetry) {
        m_active.insert(taskId);
    } else {
        m_active.remove(taskId);
    }
    emit statusChanged(taskId, status);
}

} // namespace stelo

#include "utils/download/download_worker.h"

#include "utils/download/partial_download.h"

#include <QFile>

namespace stelo {

DownloadWorker::DownloadWorker(DownloadOptions options)
    : m_options(options) {}

DownloadWorker::~DownloadWorker() {
    for (DownloadJob *job : std::as_const(m_jobs)) {
        job->abandon();
    }
}

void DownloadWorker::start(const DownloadTask &task, bool resume) {
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
    }
    if (DownloadJob *running = m_jobs.take(task.taskId)) {
        running->abandon();
        running->deleteLater();
    }
    auto *job = new DownloadJob(m_network, task, m_options, resume, this);
    m_jobs.insert(task.taskId, job);
    connect(job, &DownloadJob::statusChanged, this, &DownloadWorker::statusChanged);
    connect(job, &DownloadJob::progressChanged, this, &DownloadWorker::progressChanged);
    connect(job, &DownloadJob::ended, this, [this, job](const QString &taskId) {
        if (m_jobs.value(taskId) == job) {
            m_jobs.remove(taskId);
        }
        job->deleteLater();
    });
    emit statusChanged(task.taskId, DownloadTaskStatus::enqueued);
    job->start();
}

void DownloadWorker::pause(const QString &taskId) {
    if (DownloadJob *job = m_jobs.value(taskId)) {
        job->pause();
    }
}

void DownloadWorker::cancel(const DownloadTask &task) {
    DownloadJob *running = m_jobs.take(task.taskId);
    if (running) {
        running->abandon();
        running->deleteLater();
    }
    PartialDownload::remove(task.directory, task.filename);
    QFile::remove(task.directory + QLatin1Char('/') + task.filename);
    if (running) {
        emit statusChanged(task.taskId, DownloadTaskStatus::canceled);
    }
}

} // namespace stelo

#pragma once

// The download thread's side of the service: its network access and the running jobs.

#include "utils/download/download_job.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>

namespace stelo {

class DownloadWorker : public QObject {
    Q_OBJECT

public:
    explicit DownloadWorker(DownloadOptions options);
    // Jobs still running end without a status: the application is going.
    ~DownloadWorker() override;

    // All run on the download thread.
    void start(const DownloadTask &task, bool resume);
    void pause(const QString &taskId);
    void cancel(const DownloadTask &task);

signals:
    void statusChanged(const QString &taskId, DownloadTaskStatus status);
    void progressChanged(const QString &taskId, double progress);

private:
    DownloadOptions m_options;
    QNetworkAccessManager *m_network = nullptr;
    QHash<QString, DownloadJob *> m_jobs;
};

} // namespace stelo

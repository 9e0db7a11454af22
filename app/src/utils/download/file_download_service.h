#pragma once

// The application's download service on QNetworkAccessManager. Transfers and file writes run
// on a thread of their own ("downloader"); the calls and the status and progress signals stay
// on the thread that owns the service. What a task kept survives a restart of the application:
// resume continues it.

#include "utils/download/download_job.h"
#include "utils/download/download_service.h"

#include <QSet>
#include <QThread>

namespace stelo {

class DownloadWorker;

class FileDownloadService : public DownloadService {
    Q_OBJECT

public:
    explicit FileDownloadService(DownloadOptions options = {}, QObject *parent = nullptr);
    ~FileDownloadService() override;

    static FileDownloadService &getInstance();

    bool enqueue(const DownloadTask &task) override;
    bool pause(const DownloadTask &task) override;
    bool resume(const DownloadTask &task) override;
    bool cancel(const DownloadTask &task) override;

private:
    void start(const DownloadTask &task, bool resume);
    void onStatus(const QString &taskId, DownloadTaskStatus status);

    QThread m_thread;
    DownloadWorker *m_worker;
    // Tasks enqueued, running or waiting to retry.
    QSet<QString> m_active;
};

} // namespace stelo

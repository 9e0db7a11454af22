#pragma once

// One task's transfer, on the download thread: the bytes go to "<name>.part", a kept part is
// continued with a Range request guarded by If-Range, a failed attempt is tried again after a
// growing pause, and a complete file is renamed to its name.

#include "utils/download/download_service.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace stelo {

struct DownloadOptions {
    // The pause before the first retry; each further retry waits twice as long.
    std::chrono::milliseconds retryDelay{std::chrono::seconds(2)};
    // A transfer that receives nothing for this long fails (and is tried again).
    std::chrono::milliseconds transferTimeout{std::chrono::seconds(30)};
};

class DownloadJob : public QObject {
    Q_OBJECT

public:
    DownloadJob(QNetworkAccessManager *network, DownloadTask task, DownloadOptions options, bool resume,
                QObject *parent = nullptr);

    void start();
    void pause();
    // Stops without a status: a new job of the same task takes over.
    void abandon();

signals:
    void statusChanged(const QString &taskId, DownloadTaskStatus status);
    void progressChanged(const QString &taskId, double progress);
    void ended(const QString &taskId);

private:
    void send();
    bool onHeaders();
    void onReadyRead();
    void onFinished();
    void retryOrFail(const QString &reason);
    bool openPart(bool append);
    bool complete();
    void end(DownloadTaskStatus status);
    void reportProgress(bool force);

    QNetworkAccessManager *m_network;
    DownloadTask m_task;
    DownloadOptions m_options;
    bool m_resume;
    QPointer<QNetworkReply> m_reply;
    QFile m_part;
    QTimer m_retryTimer;
    qint64 m_total = -1;
    double m_reported = -1.0;
    int m_retriesLeft;
    int m_retriesDone = 0;
    bool m_headersSeen = false;
    bool m_pausing = false;
    bool m_abandoned = false;
    bool m_failedHere = false;
    QString m_failure;
};

} // namespace stelo

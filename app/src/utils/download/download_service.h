#pragma once

// The background file download that the update manager drives: tasks are enqueued, paused and
// resumed by id, and every change of a task's status or progress arrives as a signal on the
// thread that owns the service.

#include <QMetaType>
#include <QObject>
#include <QString>

namespace stelo {

enum class DownloadTaskStatus {
    enqueued,
    running,
    complete,
    notFound,
    failed,
    canceled,
    waitingToRetry,
    paused
};

// "running", "waitingToRetry", ...
QString toText(DownloadTaskStatus status);

struct DownloadTask {
    QString taskId;
    QString url;
    // A plain file name inside directory; anything else is refused.
    QString filename;
    // The absolute folder the file lands in.
    QString directory;
    int retries = 3;
    bool allowPause = true;
};

} // namespace stelo

Q_DECLARE_METATYPE(stelo::DownloadTask)
Q_DECLARE_METATYPE(stelo::DownloadTaskStatus)

namespace stelo {

class DownloadService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the task from the beginning; false when it is refused.
    virtual bool enqueue(const DownloadTask &task) = 0;
    // Pauses a running task and keeps what it has; false when the task is not running here.
    virtual bool pause(const DownloadTask &task) = 0;
    // Continues a paused or interrupted task from what it kept, also one of an earlier run of
    // the application; false when nothing was kept.
    virtual bool resume(const DownloadTask &task) = 0;
    // Ends the task wherever it stands, also one of an earlier run, and removes what it wrote:
    // the kept part and the finished file. A running task reports canceled. False when the file
    // name is not a plain name.
    virtual bool cancel(const DownloadTask &task) = 0;

signals:
    void statusChanged(const QString &taskId, DownloadTaskStatus status);
    // From 0.0 to 1.0.
    void progressChanged(const QString &taskId, double progress);
};

} // namespace stelo

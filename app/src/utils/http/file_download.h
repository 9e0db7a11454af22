#pragma once

// Streaming a file from the network to the disk: the body goes to the file as it arrives, so
// memory does not grow with the file's size, and a download that stops delivering data fails
// after the inactivity time-out instead of hanging. A failed download leaves no partial file.

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace stelo {

struct FileDownloadOptions {
    // Longest silence while the body arrives.
    std::chrono::milliseconds inactivityTimeout{std::chrono::seconds(60)};
    // Received and total bytes (total -1 when unknown).
    std::function<void(qint64, qint64)> onProgress;
};

struct FileDownloadResult {
    bool ok = false;
    QString error;
    // Lower-case hex MD5 of the bytes written.
    QString md5;
};

// GETs url into path, creating or truncating it. Only a 2xx reply whose body arrived whole is
// a success; otherwise path is deleted.
QCoro::Task<FileDownloadResult> downloadToFile(QNetworkAccessManager *network, QUrl url, QString path,
                                               FileDownloadOptions options);

// Renames from to to, replacing a file at to in one step.
bool renameReplacing(const QString &from, const QString &to, QString *error);

// p of a progress line: received / total × 100 with one decimal; "?" when total is unknown.
QString progressPercent(qint64 received, qint64 total);

} // namespace stelo

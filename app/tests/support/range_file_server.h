#pragma once

// A file server on 127.0.0.1 for the download tests and the download benchmark: it answers
// GET with the file, Range requests with 206 guarded by If-Range against the file's ETag,
// streams from disk (memory stays flat for any size), and can be scripted per request to fail
// with a status, cut the connection after some bytes, or send slowly.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <chrono>
#include <deque>

namespace stelo::test {

struct ServedRequest {
    QByteArray path;
    QByteArray range;
    QByteArray ifRange;
};

struct ReplyScript {
    // An HTTP status to answer with instead of the file; 0 serves the file.
    int status = 0;
    // Closes the connection after this many body bytes; -1 sends them all.
    qint64 cutAfter = -1;
    // A pause after each 16 KiB of body; zero sends as fast as the socket takes it.
    std::chrono::milliseconds chunkDelay{0};
};

// 16 KiB a tenth of a second: a file of some hundred KiB takes seconds, so a pause or restart made
// once the first pieces arrived lands mid-way however loaded the machine.
inline constexpr ReplyScript slowReply{0, -1, std::chrono::milliseconds(100)};

class RangeFileServer : public QObject {
    Q_OBJECT

public:
    RangeFileServer();

    QString url(const QString &name) const;
    // Serves name from a file on disk, or from content kept in a temporary file. Each call
    // gives the file a new ETag.
    void serveFile(const QString &name, const QString &path);
    void serveContent(const QString &name, const QByteArray &content);
    // The next requests get these replies, in order; later ones are served normally.
    void script(ReplyScript reply) { m_scripts.push_back(reply); }

    const QList<ServedRequest> &requests() const { return m_requests; }

private:
    struct Served {
        QString path;
        QByteArray etag;
    };

    void onConnection();
    void answer(QTcpSocket *socket, const QByteArray &head);

    QTcpServer m_server;
    QTemporaryDir m_dir;
    QHash<QString, Served> m_files;
    std::deque<ReplyScript> m_scripts;
    QList<ServedRequest> m_requests;
    int m_versions = 0;
};

} // namespace stelo::test

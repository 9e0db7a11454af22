#pragma once

// A file server on 127.0.0.1 for the download tests and the download benchmark: it answers
// GET with the file, Range requests with 206 guarded by If-Range against the file's ETag,
// streams from disk (memory stays flat for any size), and can be scripted per request to fail
// with a status, cut the connection after some bytes, or send the body in pieces the test lets
// go one at a time; a name can be held, so that however often a client asks for it, every request
// waits for the test.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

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
    // Sends the body in pieces of this many bytes: the first at once, each further one when the
    // test calls release(). Zero sends it all as fast as the socket takes it.
    qint64 piece = 0;
};

// The first 128 KiB, then nothing until release(): a pause, cancel or restart made once the first
// piece arrived lands mid-way, however loaded the machine.
inline constexpr ReplyScript heldReply{0, -1, 128 * 1024};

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
    // Every request of name gets this reply until release(); later ones are served normally. The
    // queued scripts are left for the other names.
    void hold(const QString &name, ReplyScript reply) { m_held.insert(name, reply); }
    // Lets every reply sent in pieces send its next piece, and ends the holds.
    void release() {
        m_held.clear();
        emit released();
    }

    const QList<ServedRequest> &requests() const { return m_requests; }
    // How many requests asked for name.
    qsizetype requestsFor(const QString &name) const;

signals:
    void released();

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
    QHash<QString, ReplyScript> m_held;
    QList<ServedRequest> m_requests;
    int m_versions = 0;
};

} // namespace stelo::test

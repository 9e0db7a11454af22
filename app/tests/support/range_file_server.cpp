#include "support/range_file_server.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

namespace stelo::test {
namespace {

constexpr qint64 kChunk = 256 * 1024;
constexpr qint64 kPending = 4 * 1024 * 1024;

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    default:
        return "Error";
    }
}

// Streams part of a file into a socket as fast as the socket drains, whole or a piece at a time.
class BodySender : public QObject {
public:
    BodySender(RangeFileServer *server, QTcpSocket *socket, const QString &path, qint64 start, qint64 length,
               const ReplyScript &script)
        : QObject(socket)
        , m_socket(socket)
        , m_file(path)
        , m_left(script.cutAfter >= 0 ? qMin(length, script.cutAfter) : length)
        , m_piece(script.piece)
        , m_pieceLeft(script.piece) {
        m_file.open(QIODevice::ReadOnly);
        m_file.seek(start);
        connect(socket, &QTcpSocket::bytesWritten, this, &BodySender::pump);
        if (m_piece > 0) {
            connect(server, &RangeFileServer::released, this, [this] {
                m_pieceLeft = m_piece;
                pump();
            });
        }
    }

    void pump() {
        while (m_left > 0 && m_socket->bytesToWrite() < kPending && (m_piece == 0 || m_pieceLeft > 0)) {
            send(m_piece == 0 ? kChunk : qMin(kChunk, m_pieceLeft));
        }
        finishIfDone();
    }

private:
    void send(qint64 most) {
        const QByteArray data = m_file.read(qMin(most, m_left));
        if (data.isEmpty()) {
            m_left = 0;
            return;
        }
        m_left -= data.size();
        m_pieceLeft -= data.size();
        m_socket->write(data);
    }

    void finishIfDone() {
        if (m_left <= 0 && !m_closing) {
            m_closing = true;
            m_socket->disconnectFromHost();
        }
    }

    QTcpSocket *m_socket;
    QFile m_file;
    qint64 m_left;
    qint64 m_piece;
    qint64 m_pieceLeft;
    bool m_closing = false;
};

} // namespace

RangeFileServer::RangeFileServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &RangeFileServer::onConnection);
}

QString RangeFileServer::url(const QString &name) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name);
}

void RangeFileServer::serveFile(const QString &name, const QString &path) {
    m_files.insert(name, {path, '"' + QByteArray::number(++m_versions) + '"'});
}

void RangeFileServer::serveContent(const QString &name, const QByteArray &content) {
    const QString path = m_dir.filePath(QStringLiteral("v%1").arg(m_versions + 1));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    serveFile(name, path);
}

qsizetype RangeFileServer::requestsFor(const QString &name) const {
    const QByteArray path = '/' + name.toUtf8();
    return std::count_if(m_requests.cbegin(), m_requests.cend(),
                         [&path](const ServedRequest &request) { return request.path == path; });
}

void RangeFileServer::onConnection() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
            if (head->endsWith("\r\n\r\n")) {
                socket->readAll();
                return;
            }
            *head += socket->readAll();
            if (head->contains("\r\n\r\n")) {
                head->truncate(head->indexOf("\r\n\r\n") + 4);
                answer(socket, *head);
            }
        });
    }
}

void RangeFileServer::answer(QTcpSocket *socket, const QByteArray &head) {
    const QList<QByteArray> lines = head.split('\n');
    ServedRequest request;
    request.path = lines.value(0).split(' ').value(1);
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray key = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "range") {
            request.range = value;
        } else if (key == "if-range") {
            request.ifRange = value;
        }
    }
    m_requests << request;
    const QString name = QString::fromUtf8(request.path.mid(1));
    ReplyScript script;
    if (const auto held = m_held.constFind(name); held != m_held.cend()) {
        script = *held;
    } else if (!m_scripts.empty()) {
        script = m_scripts.front();
        m_scripts.pop_front();
    }
    const auto served = m_files.constFind(name);
    if (script.status != 0 || served == m_files.cend()) {
        const int status = script.status != 0 ? script.status : 404;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                      "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nerror");
        socket->disconnectFromHost();
        return;
    }
    const qint64 size = QFile(served->path).size();
    qint64 start = 0;
    static const QRegularExpression rangeForm(QStringLiteral("^bytes=(\\d+)-$"));
    const auto match = rangeForm.match(QString::fromLatin1(request.range));
    const bool sameFile = request.ifRange.isEmpty() || request.ifRange == served->etag;
    if (match.hasMatch() && sameFile) {
        start = match.captured(1).toLongLong();
        if (start >= size) {
            socket->write("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                          QByteArray::number(size) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
    }
    const int status = start > 0 ? 206 : 200;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                       "\r\nETag: " + served->etag +
                       "\r\nAccept-Ranges: bytes\r\nContent-Length: " + QByteArray::number(size - start) +
                       "\r\nConnection: close\r\n";
    if (status == 206) {
        reply += "Content-Range: bytes " + QByteArray::number(start) + '-' + QByteArray::number(size - 1) +
                 '/' + QByteArray::number(size) + "\r\n";
    }
    socket->write(reply + "\r\n");
    auto *sender = new BodySender(this, socket, served->path, start, size - start, script);
    sender->pump();
}

} // namespace stelo::test

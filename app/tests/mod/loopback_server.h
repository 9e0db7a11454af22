#pragma once

// A loopback HTTP server for download tests: QHttpServer answers the normal replies; a raw
// socket server sends a body that stops half-way (cut) or never ends (stall), which a
// well-behaved HTTP server cannot.

#include <QByteArray>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

namespace stelo::test {

class LoopbackServer {
public:
    LoopbackServer() {
        m_port = m_http.listen(QHostAddress::LocalHost, 0);
        m_http.route(QStringLiteral("/files/<arg>"), [this](const QString &name) {
            ++m_requests[name];
            if (!m_files.contains(name)) {
                return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
            }
            return QHttpServerResponse("application/octet-stream", m_files.value(name));
        });
        m_raw.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_raw, &QTcpServer::newConnection, &m_raw, [this] { answerRaw(); });
    }

    void serve(const QString &name, const QByteArray &bytes) { m_files.insert(name, bytes); }
    QString url(const QString &name) const {
        return QStringLiteral("http://127.0.0.1:%1/files/%2").arg(m_port).arg(name);
    }
    int requests(const QString &name) const { return m_requests.value(name); }

    // Announces total bytes, sends sent of them, then closes (cut) or keeps silent (stall).
    void setRaw(qint64 total, QByteArray sent, bool close) {
        m_rawTotal = total;
        m_rawSent = std::move(sent);
        m_rawClose = close;
    }
    QString rawUrl() const { return QStringLiteral("http://127.0.0.1:%1/raw").arg(m_raw.serverPort()); }

private:
    void answerRaw() {
        QTcpSocket *socket = m_raw.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            if (socket->property("answered").toBool()) {
                return;
            }
            socket->setProperty("answered", true);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                          QByteArray::number(m_rawTotal) + "\r\n\r\n" + m_rawSent);
            socket->flush();
            if (m_rawClose) {
                socket->disconnectFromHost();
            }
        });
    }

    QHttpServer m_http;
    quint16 m_port = 0;
    QTcpServer m_raw;
    QMap<QString, QByteArray> m_files;
    QMap<QString, int> m_requests;
    qint64 m_rawTotal = 0;
    QByteArray m_rawSent;
    bool m_rawClose = true;
};

} // namespace stelo::test

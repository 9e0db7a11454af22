/*
 * Serves canned replies from a real QHttpServer and records what it receives. Two further helpers
 * model a stalled backend and a refused connection. reply() keeps one CannedReply per path but
 * adds a route only the first time, so a later reply() for the same path swaps the answer without
 * a second route. answer() records each request and builds the response from whatever reply is
 * stored at that moment. SilentServer holds every accepted socket open without writing to it, and
 * refusingOrigin() takes a free port and closes it again.
 */
#pragma once

// A backend on 127.0.0.1 for the client tests: a real QHttpServer on a free port that answers
// each path with a canned reply and records every request body it gets.

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace stelo::test {

struct CannedReply {
    // With no arguments a reply is an empty JSON body with status 200 and no Location header.
    CannedReply(QByteArray body = {}, QByteArray contentType = "application/json",
                QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok,
                QByteArray location = {})
        : body(std::move(body))
        , contentType(std::move(contentType))
        , status(status)
        , location(std::move(location)) {}

    QByteArray body;
    QByteArray contentType;
    QHttpServerResponse::StatusCode status;
    // Sent as a Location header only when non-empty.
    QByteArray location;
};

struct RecordedRequest {
    QString path;
    QByteArray method;
    QByteArray contentType;
    QByteArray body;
};

class FakeBackend {
public:
    // Port 0 lets the system pick a free port; listen returns the port it bound, or 0 on failure,
    // which listening() checks.
    FakeBackend() { m_port = m_server.listen(QHostAddress::LocalHost, 0); }

    bool listening() const { return m_port != 0; }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Answers every later request to path with reply.
    void reply(const QString &path, CannedReply reply) {
        // The route is added only for a new path; a repeat call for the same path only replaces
        // the stored reply that answer() reads.
        const bool known = m_replies.contains(path);
        m_replies.insert(path, std::move(reply));
        if (!known) {
            m_server.route(path,
                           [this, path](const QHttpServerRequest &request) { return answer(path, request); });
        }
    }
    void replyJson(const QString &path, const QByteArray &json) { reply(path, CannedReply{json}); }

    const QList<RecordedRequest> &requests() const { return m_requests; }

private:
    QHttpServerResponse answer(const QString &path, const QHttpServerRequest &request) {
        m_requests.append(
            {path,
             request.method() == QHttpServerRequest::Method::Post ? QByteArray("POST") : QByteArray("OTHER"),
             request.value("Content-Type"), request.body()});
        // The path is always in m_replies here, because a route exists only after its reply was
        // inserted.
        const CannedReply &canned = m_replies[path];
        QHttpServerResponse response(canned.contentType, canned.body, canned.status);
        if (!canned.location.isEmpty()) {
            response.addHeader("Location", canned.location);
        }
        return response;
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, CannedReply> m_replies;
    QList<RecordedRequest> m_requests;
};

// Accepts connections and never answers: what a stalled backend looks like.
class SilentServer {
public:
    SilentServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // The loop takes every pending connection, since one signal can stand for several.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_sockets.emplace_back(socket);
            }
        });
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The connections taken so far.
    int connections() const { return static_cast<int>(m_sockets.size()); }

private:
    QTcpServer m_server;
    // Declared after m_server, so these sockets are destroyed before the server they came from.
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
};

// An address on which nothing listens.
inline QString refusingOrigin() {
    QTcpServer probe;
    // Port 0 makes the system pick a free port, which is then closed, so nothing is left listening
    // on it.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace stelo::test

#pragma once

// One HTTP/1.1 request and its reply over a socket of our own. Qt's network access manager reads
// replies on its own thread, and a chunked body that never pauses is read there whole without
// ever being handed over, so no limit can act on it. Here the socket's read buffer is bounded:
// the kernel's TCP window holds a fast sender back, and the size limit, the header cap and the
// deadline act on every piece as it comes. No redirect is followed; the connection is closed
// after the reply. A body without a length ends only with a clean close (over TLS, the TLS close):
// a cut connection is an error, not a shorter body.

#include "utils/http/http_exception.h"
#include "win32/tcp_close_probe.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QTcpSocket;

namespace stelo {

struct HttpExchangeRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct HttpExchangeLimits {
    // Zero means none, for each time.
    std::chrono::milliseconds connectTimeout{0};
    // Longest silence of the connection.
    std::chrono::milliseconds receiveTimeout{0};
    // Longest time the whole exchange may take, however steadily the reply trickles in.
    std::chrono::milliseconds deadline{0};
    // Above zero: a reply's body always has a limit.
    qint64 maxBodyBytes = 0;
};

// Throws std::invalid_argument for a body limit that is not above zero.
void checkBodyLimit(qint64 maxBodyBytes);

struct HttpExchangeReply {
    int statusCode = 0;
    QByteArray contentType;
    QByteArray body;
};

// "1500 ms".
QString millisText(std::chrono::milliseconds duration);

class BoundedHttpExchange : public QObject {
    Q_OBJECT

public:
    // A status line and header block (or a trailer block) larger than this is refused.
    static constexpr qint64 maxHeaderBytes = 64 * 1024;

    // Throws std::invalid_argument for limits without a body limit.
    BoundedHttpExchange(HttpExchangeRequest request, HttpExchangeLimits limits, QObject *parent = nullptr);
    ~BoundedHttpExchange() override;

    // Connects, sends the request and completes once the exchange has finished() (a socket that
    // fails at once finishes it before the wait begins).
    QCoro::Task<> run();
    // Ends the exchange at once with a cancel error.
    void abort();

    // Once finished: the failure, if any; else the reply.
    const std::optional<HttpException> &error() const { return m_error; }
    const HttpExchangeReply &reply() const { return m_reply; }

signals:
    void finished();

private:
    void start();
    bool isFinished() const { return m_stage == Stage::finished; }
    enum class Stage {
        connecting,
        statusLine,
        headers,
        body,
        chunkSize,
        chunkData,
        chunkEnd,
        trailers,
        finished
    };
    enum class Framing { none, length, chunked, untilClose };

    QByteArray requestBytes() const;
    void onConnected();
    void onReadyRead();
    // The peer closed the connection, or its TLS session.
    void onClosed();
    void onSocketError();
    bool closedCleanly() const;
    // Consumes what it can of m_buffer; stops at an incomplete piece or a failure.
    void parse();
    bool takeLine(QByteArray &line);
    void takeStatusLine(const QByteArray &line);
    void takeHeaderLine(const QByteArray &line);
    void takeTransferCoding(const QByteArray &value);
    void startBody();
    void takeChunkSize(const QByteArray &line);
    void reserveBody(qint64 needed);
    void takeBody(qint64 count);
    void fail(HttpException error);
    void end();

    HttpExchangeRequest m_request;
    HttpExchangeLimits m_limits;
    std::unique_ptr<QTcpSocket> m_socket;
    bool m_secure = false;
    win32::TcpCloseProbe m_closeProbe;
    bool m_tlsClosed = false;
    QTimer m_connectTimer;
    QTimer m_silenceTimer;
    QTimer m_deadlineTimer;
    Stage m_stage = Stage::connecting;
    Framing m_framing = Framing::none;
    QByteArray m_buffer;
    qint64 m_headerBytes = 0;
    // Body bytes still due: of the whole body, or of the current chunk.
    qint64 m_remaining = 0;
    bool m_sawContentLength = false;
    HttpExchangeReply m_reply;
    std::optional<HttpException> m_error;
};

} // namespace stelo

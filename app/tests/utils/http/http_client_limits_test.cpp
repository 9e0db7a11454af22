// The HTTP client against a hostile server on loopback: replies far larger than the limit, a
// body that never ends, and one dripped a byte at a time. Each call fails within its limit and
// the client stops reading, so memory stays flat; a download streams to disk without a limit.

#include "utils/http/http_client.h"
#include "utils/http/log_interceptor.h"

#include "support/await.h"
#include "support/raw_reply_server.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace stelo {
namespace {

using namespace std::chrono_literals;

// A bare HTTP/1.1 server: each connection reads one request line and then gets what the route
// for its path writes. Bodies are written as the socket drains, never queued up at once.
class RawServer : public QObject {
public:
    enum class Step { wrote, idle, done };
    // A route writes the next piece of its reply to the socket and counts the body bytes in sent.
    using Route = std::function<Step(QTcpSocket &, qint64 &sent)>;

    RawServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                serve(socket);
            }
        });
    }

    QString url(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void route(const QByteArray &path, Route route) { m_routes[path] = std::move(route); }
    // Body bytes the server managed to send, over all connections.
    qint64 sent() const { return m_sent; }

private:
    void serve(QTcpSocket *socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine() || socket->property("route").isValid()) {
                return;
            }
            const QByteArray path = socket->readLine().split(' ').value(1);
            socket->setProperty("route", path);
            pump(socket);
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { pump(socket); });
        });
    }

    void pump(QTcpSocket *socket) {
        const Route &route = m_routes[socket->property("route").toByteArray()];
        // Keep a little queued in the socket, so the server's own memory stays small too.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024) {
            const Step step = route(*socket, m_sent);
            if (step == Step::done) {
                socket->disconnectFromHost();
            }
            if (step != Step::wrote) {
                return;
            }
        }
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    qint64 m_sent = 0;
};

using Step = RawServer::Step;

QByteArray header(const QByteArray &extra, const QByteArray &contentType = "application/json") {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n" + extra + "\r\n";
}

// A JSON array of size bytes, sent in pieces: "[" then blanks then "]".
RawServer::Route jsonOfSize(qint64 size, bool announceLength) {
    auto position = std::make_shared<qint64>(-1);
    return [=](QTcpSocket &socket, qint64 &sent) {
        if (*position < 0) {
            socket.write(
                header(announceLength ? "Content-Length: " + QByteArray::number(size) + "\r\n" : ""));
            socket.write("[");
            *position = 1;
            sent += 1;
            return Step::wrote;
        }
        if (*position >= size) {
            return Step::done;
        }
        const qint64 piece = std::min<qint64>(64 * 1024, size - *position);
        const QByteArray bytes =
            *position + piece == size ? QByteArray(piece - 1, ' ') + ']' : QByteArray(piece, ' ');
        socket.write(bytes);
        *position += piece;
        sent += piece;
        return Step::wrote;
    };
}

// Chunks of blanks for ever, one every few milliseconds as a fast network would bring them.
RawServer::Route endlessChunks() {
    return [](QTcpSocket &socket, qint64 &sent) {
        if (socket.property("started").isValid()) {
            return Step::idle;
        }
        socket.setProperty("started", true);
        socket.write(header("Transfer-Encoding: chunked\r\n") + "1\r\n[\r\n");
        auto *timer = new QTimer(&socket);
        QObject::connect(timer, &QTimer::timeout, &socket, [&socket, &sent] {
            const QByteArray piece(64 * 1024, ' ');
            socket.write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            sent += piece.size();
        });
        timer->start(2);
        return Step::idle;
    };
}

// The header and "[", then one blank every interval, for ever.
RawServer::Route drip(std::chrono::milliseconds interval) {
    return [=](QTcpSocket &socket, qint64 &sent) {
        if (socket.property("dripping").isValid()) {
            return Step::idle;
        }
        socket.setProperty("dripping", true);
        socket.write(header("Content-Length: 1000000\r\n") + "[");
        auto *timer = new QTimer(&socket);
        QObject::connect(timer, &QTimer::timeout, &socket, [&socket, &sent] {
            socket.write(" ");
            ++sent;
        });
        // The timer writes from now on.
        timer->start(interval);
        return Step::idle;
    };
}

struct Outcome {
    std::optional<HttpExceptionType> error;
    QString message;
    QString detail;
};

Outcome post(HttpClient &client, const QString &path) {
    Outcome outcome;
    try {
        test::await(client.post(path, OrderedJson::object({})));
    } catch (const HttpException &error) {
        outcome.error = error.type();
        outcome.message = error.message();
        outcome.detail = error.error();
    }
    return outcome;
}

TEST(HttpClientLimits, RepliesStopAtTheSizeLimitAndTheDeadline) {
    RawServer server;
    constexpr qint64 limit = HttpClientOptions::defaultMaxReplyBytes;
    server.route("/at-limit", jsonOfSize(limit, true));
    server.route("/20mb", jsonOfSize(20'000'000, true));
    server.route("/20mb-unannounced", jsonOfSize(20'000'000, false));
    server.route("/endless", endlessChunks());
    server.route("/drip", drip(50ms));

    struct Case {
        const char *path;
        // Long where the case is about size, so a loaded machine cannot turn it into a time-out.
        std::chrono::milliseconds deadline;
        std::optional<HttpExceptionType> error;
        const char *message;
    };
    const Case cases[] = {
        {"/at-limit", 60s, std::nullopt, ""},
        {"/20mb", 60s, HttpExceptionType::unknown, "larger than 8388608 bytes"},
        {"/20mb-unannounced", 60s, HttpExceptionType::unknown, "larger than 8388608 bytes"},
        {"/endless", 60s, HttpExceptionType::unknown, "larger than 8388608 bytes"},
        {"/drip", 1500ms, HttpExceptionType::receiveTimeout, "longer than 1500 ms in all"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        HttpClientOptions options;
        options.baseUrl = server.url(QString());
        options.receiveTimeout = 2000ms;
        options.deadline = c.deadline;
        HttpClient client(options);
        const qint64 sentBefore = server.sent();
        const Outcome outcome = post(client, QString::fromUtf8(c.path));
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_TRUE(outcome.message.contains(QLatin1String(c.message))) << outcome.message.toStdString();
        // The client stopped reading soon after the limit: what the server got out is the limit
        // and what the sockets buffer, not the whole (or endless) body.
        EXPECT_LT(server.sent() - sentBefore, limit + 16 * 1024 * 1024);
    }
}

using test::RawReplyServer;

Outcome postTo(const QString &url, std::chrono::milliseconds deadline) {
    HttpClientOptions options;
    options.baseUrl = url;
    options.receiveTimeout = 2000ms;
    options.deadline = deadline;
    HttpClient client(options);
    return post(client, QString());
}

TEST(HttpClientLimits, AFloodFromABlockingSenderStopsAtTheSizeLimit) {
    constexpr qint64 limit = HttpClientOptions::defaultMaxReplyBytes;
    const std::string block(64 * 1024, ' ');
    const std::string chunk = "10000\r\n" + block + "\r\n";
    const std::string json = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const qint64 blocks = 20'000'000 / qint64(block.size()) + 1;
    const std::string length =
        "Content-Length: " + std::to_string(blocks * qint64(block.size()) + 2) + "\r\n";
    const struct {
        const char *name;
        RawReplyServer::Reply reply;
    } cases[] = {
        {"endless chunked", {json + "Transfer-Encoding: chunked\r\n\r\n1\r\n[\r\n", chunk, -1, "", 0ms}},
        {"20 MB with its length", {json + length + "\r\n[", block, blocks, "]", 0ms}},
        {"20 MB until close", {json + "Connection: close\r\n\r\n[", block, blocks, "]", 0ms}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer server(c.reply);
        const Outcome outcome = postTo(server.url(), 60s);
        EXPECT_EQ(outcome.error, HttpExceptionType::unknown);
        EXPECT_TRUE(outcome.message.contains(QLatin1String("larger than 8388608 bytes")))
            << outcome.message.toStdString();
        // Bounded by the limit and what the kernel's socket buffers hold, not by the body.
        EXPECT_LT(server.sent(), limit + 16 * 1024 * 1024);
    }

    RawReplyServer drip({json + "Content-Length: 1000000\r\n\r\n[", " ", -1, "", 50ms});
    const Outcome dripped = postTo(drip.url(), 1500ms);
    EXPECT_EQ(dripped.error, HttpExceptionType::receiveTimeout);
    EXPECT_TRUE(dripped.message.contains(QLatin1String("longer than 1500 ms in all")))
        << dripped.message.toStdString();
}

TEST(HttpClientLimits, MalformedRepliesFailWithAClearError) {
    const std::string json = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const struct {
        const char *name;
        RawReplyServer::Reply reply;
        HttpExceptionType error;
        const char *text;
    } cases[] = {
        {"bad status line",
         {"HTTQ/1.1 200 OK\r\n\r\n[]", "", 0, "", 0ms},
         HttpExceptionType::unknown,
         "its status line is \"HTTQ/1.1 200 OK\""},
        {"bad chunk size",
         {json + "Transfer-Encoding: chunked\r\n\r\nzz\r\n[]\r\n0\r\n\r\n", "", 0, "", 0ms},
         HttpExceptionType::unknown,
         "a chunk size is \"zz\""},
        {"endless header block",
         {"HTTP/1.1 200 OK\r\nX-Filler: ", std::string(64 * 1024, 'a'), -1, "", 0ms},
         HttpExceptionType::unknown,
         "its header block is larger than 65536 bytes"},
        {"body shorter than its length",
         {json + "Content-Length: 100\r\n\r\n[  ]", "", 0, "", 0ms},
         HttpExceptionType::connectionError,
         "closed before the whole reply arrived"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer server(c.reply);
        const Outcome outcome = postTo(server.url(), 60s);
        EXPECT_EQ(outcome.error, c.error);
        const QString text = outcome.message + QLatin1Char(' ') + outcome.detail;
        EXPECT_TRUE(text.contains(QLatin1String(c.text))) << text.toStdString();
    }
}

// A header value that carries a line break would start a header (or a request) of its own.
TEST(HttpClientLimits, ARequestHeaderWithALineBreakIsRefused) {
    struct Injecting : Interceptor {
        void onRequest(RequestOptions &options) override {
            options.headers.append(qMakePair(QByteArray("X-Token"), QByteArray("a\r\nX-Admin: 1")));
        }
    };
    const std::string json = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n";
    RawReplyServer server({json + "[]", "", 0, "", 0ms});
    HttpClient client(HttpClientOptions{server.url()});
    client.addInterceptor(std::make_unique<Injecting>());
    const Outcome outcome = post(client, QString());
    EXPECT_EQ(outcome.error, HttpExceptionType::unknown);
    EXPECT_EQ(outcome.message, QStringLiteral("A request header is not valid"));
}

TEST(HttpClientLimits, DownloadsStreamToTheFileWithoutASizeLimit) {
    RawServer server;
    constexpr qint64 size = 20'000'000;
    server.route("/file", jsonOfSize(size, true));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("mod.zip"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    HttpClientOptions options;
    options.receiveTimeout = 2000ms;
    options.deadline = 100ms;
    options.maxReplyBytes = 1024;
    HttpClient client(options);
    EXPECT_EQ(test::await(client.downloadToFile(server.url(QStringLiteral("/file")), target)), size);
    EXPECT_EQ(QFileInfo(target).size(), size);

    // Downloads have no deadline; only silence ends them.
    server.route("/silent", [](QTcpSocket &socket, qint64 &) {
        if (!socket.property("sent").isValid()) {
            socket.setProperty("sent", true);
            socket.write(header("Content-Length: 100\r\n") + "[");
        }
        return Step::idle;
    });
    try {
        test::await(client.downloadToFile(server.url(QStringLiteral("/silent")), target));
        ADD_FAILURE() << "a silent server must time out";
    } catch (const HttpException &error) {
        EXPECT_EQ(error.type(), HttpExceptionType::receiveTimeout);
    }
    EXPECT_EQ(QFileInfo(target).size(), size) << "a failed download leaves the file as it was";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("mod.zip")});
}

QStringList loggedMessages;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message) {
    if (QByteArray(context.category) == "stelo.http") {
        loggedMessages << message;
    }
}

TEST(HttpClientLimits, TheConsoleGetsTheFirstFourKibOfABody) {
    RawServer server;
    server.route("/big", [](QTcpSocket &socket, qint64 &) {
        if (socket.property("sent").isValid()) {
            return Step::done;
        }
        socket.setProperty("sent", true);
        socket.write(header("Content-Length: 100000\r\n", "text/plain") + QByteArray(100'000, 'x'));
        return Step::wrote;
    });
    HttpClient client(HttpClientOptions{server.url(QString())});
    client.addInterceptor(std::make_unique<LogInterceptor>());
    loggedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const Outcome outcome = post(client, QStringLiteral("/big"));
    qInstallMessageHandler(previous);
    EXPECT_FALSE(outcome.error.has_value());
    ASSERT_FALSE(loggedMessages.isEmpty());
    const QString response = loggedMessages.filter(QStringLiteral("*** Response ***")).value(0);
    EXPECT_LT(response.size(), 4096 + 200);
    EXPECT_TRUE(response.endsWith(QStringLiteral("(100000 bytes in all)")));
}

} // namespace
} // namespace stelo

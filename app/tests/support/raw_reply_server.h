#pragma once

// A server on 127.0.0.1 that answers one connection with exactly the bytes it is given, from a
// plain thread with blocking writes, as fast as the kernel takes them and outside any event loop:
// the fastest sender a client can meet, and one that can say anything, well-formed or not. The
// head goes out first, then body pieces until the client hangs up (or, for a counted reply,
// until they are all out), then the tail and the chosen ending. With a TLS identity it speaks
// TLS (through OpenSSL, so that it can end the TLS session and the TCP connection apart).

#include "support/test_certificates.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace stelo::test {

class RawReplyServer {
public:
    enum class Ending {
        // TLS close (over TLS), then the TCP connection closes.
        close,
        // The connection is reset (TCP RST), without a TLS close.
        reset,
        // The TCP connection closes without a TLS close.
        closeWithoutTls,
        // TLS close, then the TCP connection stays open until the client hangs up.
        tlsCloseKeepOpen,
    };

    struct Reply {
        std::string head;
        std::string piece;
        // Pieces to send; negative: until the client hangs up.
        qint64 pieces = 0;
        std::string tail;
        std::chrono::milliseconds pause{0};
        Ending ending = Ending::close;
    };

    explicit RawReplyServer(Reply reply, std::optional<TestIdentity> tls = std::nullopt);
    RawReplyServer(const RawReplyServer &) = delete;
    RawReplyServer &operator=(const RawReplyServer &) = delete;
    ~RawReplyServer();

    // "http://127.0.0.1:<port>/", or https with a TLS identity; host replaces the address.
    QString url(const QString &host = QStringLiteral("127.0.0.1")) const;
    qint64 sent() const { return m_sent; }

private:
    struct Connection;

    void serve(const Reply &reply);
    bool write(Connection &connection, const std::string &bytes);
    void end(Connection &connection, Ending ending);

    int m_listener;
    quint16 m_port = 0;
    std::optional<TestIdentity> m_tls;
    std::atomic<int> m_connection = -1;
    std::atomic<qint64> m_sent = 0;
    std::atomic_bool m_stop = false;
    std::thread m_thread;
};

} // namespace stelo::test

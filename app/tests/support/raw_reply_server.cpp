#include "support/raw_reply_server.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace stelo::test {
namespace {

using Context = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;

Context serverContext(const TestIdentity &identity) {
    Context context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    BIO *certificateText =
        BIO_new_mem_buf(identity.certificate.constData(), int(identity.certificate.size()));
    BIO *keyText = BIO_new_mem_buf(identity.key.constData(), int(identity.key.size()));
    X509 *certificate = PEM_read_bio_X509(certificateText, nullptr, nullptr, nullptr);
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyText, nullptr, nullptr, nullptr);
    if (SSL_CTX_use_certificate(context.get(), certificate) != 1 ||
        SSL_CTX_use_PrivateKey(context.get(), key) != 1) {
        ADD_FAILURE() << "the test server cannot use its certificate";
    }
    X509_free(certificate);
    EVP_PKEY_free(key);
    BIO_free(certificateText);
    BIO_free(keyText);
    return context;
}

// Reads until the client hangs up (or the server is stopped).
void drain(int connection) {
    char bytes[4096];
    while (recv(connection, bytes, sizeof bytes, 0) > 0) {
    }
}

} // namespace

struct RawReplyServer::Connection {
    int descriptor;
    SSL *tls = nullptr;
};

RawReplyServer::RawReplyServer(Reply reply, std::optional<TestIdentity> tls)
    : m_listener(socket(AF_INET, SOCK_STREAM, 0))
    , m_tls(std::move(tls)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(m_listener, 1) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ADD_FAILURE() << "cannot listen on loopback";
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this, reply = std::move(reply)] { serve(reply); });
}

RawReplyServer::~RawReplyServer() {
    m_stop = true;
    const int connection = m_connection.exchange(-1);
    if (connection >= 0) {
        shutdown(connection, SHUT_RDWR);
    }
    shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (connection >= 0) {
        close(connection);
    }
    close(m_listener);
}

QString RawReplyServer::url(const QString &host) const {
    return QStringLiteral("%1://%2:%3/")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(m_port);
}

bool RawReplyServer::write(Connection &connection, const std::string &bytes) {
    if (bytes.empty()) {
        return true;
    }
    const bool whole = connection.tls != nullptr
                           ? SSL_write(connection.tls, bytes.data(), int(bytes.size())) == int(bytes.size())
                           : ::send(connection.descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                 static_cast<ssize_t>(bytes.size());
    if (whole) {
        m_sent += static_cast<qint64>(bytes.size());
    }
    return whole;
}

void RawReplyServer::end(Connection &connection, Ending ending) {
    if (connection.tls != nullptr && (ending == Ending::close || ending == Ending::tlsCloseKeepOpen)) {
        SSL_shutdown(connection.tls);
    }
    switch (ending) {
    case Ending::close:
    case Ending::closeWithoutTls:
        // A close with the request's bytes still unread would go out as a reset.
        shutdown(connection.descriptor, SHUT_WR);
        drain(connection.descriptor);
        break;
    case Ending::reset: {
        const linger now{1, 0};
        setsockopt(connection.descriptor, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        break;
    }
    case Ending::tlsCloseKeepOpen:
        drain(connection.descriptor);
        break;
    }
}

void RawReplyServer::serve(const Reply &reply) {
    // A write to a client that has hung up fails instead of ending the test program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    const int descriptor = accept(m_listener, nullptr, nullptr);
    if (descriptor < 0) {
        return;
    }
    m_connection = descriptor;
    Connection connection{descriptor};
    Context context(nullptr, SSL_CTX_free);
    bool open = true;
    if (m_tls) {
        context = serverContext(*m_tls);
        connection.tls = SSL_new(context.get());
        SSL_set_fd(connection.tls, descriptor);
        open = SSL_accept(connection.tls) == 1;
    }
    char request[4096];
    if (open) {
        open = (connection.tls != nullptr ? SSL_read(connection.tls, request, sizeof request)
                                          : recv(descriptor, request, sizeof request, 0)) > 0;
    }
    open = open && write(connection, reply.head);
    for (qint64 i = 0; open && !m_stop && (reply.pieces < 0 || i < reply.pieces); ++i) {
        open = write(connection, reply.piece);
        std::this_thread::sleep_for(reply.pause);
    }
    open = open && !m_stop && write(connection, reply.tail);
    if (open && !m_stop) {
        end(connection, reply.ending);
    }
    SSL_free(connection.tls);
    if (m_connection.exchange(-1) == descriptor) {
        close(descriptor);
    }
}

} // namespace stelo::test

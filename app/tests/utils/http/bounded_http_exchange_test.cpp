// The bounded exchange against servers on loopback that send exact bytes, over plain TCP and
// over TLS with certificates made for the test: who is trusted, where a body without a length
// ends, which header lines are refused, and how much memory an announced length may take.
// Where it helps, a case says what curl 7.88 and Python 3.11's http.client do with the same bytes.

#include "utils/http/bounded_http_exchange.h"
#include "utils/http/http_client.h"

#include "support/await.h"
#include "support/raw_reply_server.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace stelo {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test::CertificateRequest;
using test::RawReplyServer;
using test::TestAuthority;
using Ending = RawReplyServer::Ending;

struct ExchangeResult {
    std::optional<HttpExceptionType> error;
    // The error's message and detail.
    QString text;
    QByteArray body;
    qsizetype bodyRoom = 0;
};

// A silence time-out far beyond any case: a case that waits for it fails on its type.
constexpr HttpExchangeLimits kLimits{0ms, 30s, 0ms, 1 << 20};

HttpExchangeRequest getRequest(const QString &url) {
    HttpExchangeRequest request;
    request.url = QUrl(url);
    return request;
}

ExchangeResult runExchange(const QString &url, HttpExchangeLimits limits = kLimits) {
    BoundedHttpExchange exchange(getRequest(url), limits);
    test::await(exchange.run());
    ExchangeResult result;
    if (exchange.error()) {
        result.error = exchange.error()->type();
        result.text = exchange.error()->message() + QLatin1Char(' ') + exchange.error()->error();
    }
    result.body = exchange.reply().body;
    result.bodyRoom = exchange.reply().body.capacity();
    return result;
}

RawReplyServer::Reply wholeReply(const std::string &bytes, Ending ending = Ending::close) {
    RawReplyServer::Reply reply;
    reply.head = bytes;
    reply.ending = ending;
    return reply;
}

// The reply's body "hello" read when `refusal` is null; else the exchange's refusal of the reply as
// not HTTP, for exactly that reason.
void expectHelloOrRefused(const ExchangeResult &result, const QString &refusal) {
    if (refusal.isNull()) {
        EXPECT_FALSE(result.error) << result.text.toStdString();
        EXPECT_EQ(result.body, "hello");
        return;
    }
    EXPECT_EQ(result.error, HttpExceptionType::unknown);
    EXPECT_EQ(result.text.trimmed(), QStringLiteral("The reply is not valid HTTP: ") + refusal);
}

CertificateRequest forHost(const QByteArray &dns, const QByteArray &ip = {}) {
    CertificateRequest request;
    request.commonName = dns.isEmpty() ? ip : dns;
    if (!dns.isEmpty()) {
        request.dnsNames = {dns};
    }
    if (!ip.isEmpty()) {
        request.ipAddresses = {ip};
    }
    return request;
}

TEST(HttpsExchange, OnlyACertificateOfATrustedAuthorityForTheHostIsAccepted) {
    const TestAuthority authority("Stelo Test Authority");
    const TestAuthority stranger("Stranger Authority");
    const test::TrustedAuthority trust(authority.certificate());
    CertificateRequest expired = forHost("localhost");
    expired.notBefore = -48h;
    expired.notAfter = -24h;

    const struct {
        const char *name;
        test::TestIdentity identity;
        const char *host;
        std::optional<HttpExceptionType> error;
        // What Qt names as the certificate's fault.
        const char *text;
    } cases[] = {
        {"by name", authority.issue(forHost("localhost")), "localhost", std::nullopt, ""},
        {"by address", authority.issue(forHost({}, "127.0.0.1")), "127.0.0.1", std::nullopt, ""},
        {"wrong name", authority.issue(forHost("other.test", "127.0.0.2")), "localhost",
         HttpExceptionType::badCertificate, "host name did not match"},
        {"expired", authority.issue(expired), "localhost", HttpExceptionType::badCertificate, "expired"},
        {"self-signed", TestAuthority::selfSigned(forHost("localhost")), "localhost",
         HttpExceptionType::badCertificate, "self-signed"},
        {"untrusted authority", stranger.issue(forHost("localhost")), "localhost",
         HttpExceptionType::badCertificate, "issuer certificate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer server(wholeReply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]"), c.identity);
        const ExchangeResult result = runExchange(server.url(QString::fromLatin1(c.host)));
        EXPECT_EQ(result.error, c.error) << result.text.toStdString();
        EXPECT_TRUE(result.text.contains(QLatin1String(c.text), Qt::CaseInsensitive))
            << result.text.toStdString();
        if (!c.error) {
            EXPECT_EQ(result.body, "[]");
        }
    }
}

// curl and http.client fail here too, on "wrong version number".
TEST(HttpsExchange, PlainHttpOnTheHttpsPortFailsAsAFailedHandshake) {
    RawReplyServer server(wholeReply("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"));
    const QString url = server.url().replace(QStringLiteral("http://"), QStringLiteral("https://"));
    const ExchangeResult result = runExchange(url);
    EXPECT_EQ(result.error, HttpExceptionType::connectionError);
    EXPECT_TRUE(result.text.startsWith(QStringLiteral("The TLS handshake with the server failed")))
        << result.text.toStdString();
}

TEST(HttpExchange, ABodyWithoutALengthEndsOnlyWithACleanClose) {
    const TestAuthority authority("Stelo Test Authority");
    const test::TrustedAuthority trust(authority.certificate());
    const test::TestIdentity tls = authority.issue(forHost({}, "127.0.0.1"));
    const std::string untilClose = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhello";

    const struct {
        const char *name;
        std::optional<test::TestIdentity> tls;
        RawReplyServer::Reply reply;
        std::optional<HttpExceptionType> error;
        const char *text;
    } cases[] = {
        {"plain, closed", std::nullopt, wholeReply(untilClose), std::nullopt, ""},
        // curl: "Recv failure: Connection reset by peer"; http.client: ConnectionResetError.
        {"plain, reset", std::nullopt, wholeReply(untilClose, Ending::reset),
         HttpExceptionType::connectionError, "reset before the whole reply"},
        {"TLS, closed", tls, wholeReply(untilClose), std::nullopt, ""},
        // The TLS close ends the body even though the server keeps the connection open.
        {"TLS, closed, TCP kept open", tls, wholeReply(untilClose, Ending::tlsCloseKeepOpen), std::nullopt,
         ""},
        // curl (which ignores a missing TLS close) and http.client both take the cut body as whole.
        {"TLS, TCP closed without the TLS close", tls, wholeReply(untilClose, Ending::closeWithoutTls),
         HttpExceptionType::connectionError, "before the whole reply and the TLS close"},
        {"TLS, reset", tls, wholeReply(untilClose, Ending::reset), HttpExceptionType::connectionError,
         "before the whole reply and the TLS close"},
        // A TLS close before the announced length is an early end, not a silence to wait out.
        {"TLS, closed before its length", tls,
         wholeReply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhello", Ending::tlsCloseKeepOpen),
         HttpExceptionType::connectionError, "closed before the whole reply arrived"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer server(c.reply, c.tls);
        const ExchangeResult result = runExchange(server.url());
        EXPECT_EQ(result.error, c.error) << result.text.toStdString();
        EXPECT_TRUE(result.text.contains(QLatin1String(c.text))) << result.text.toStdString();
        if (!c.error) {
            EXPECT_EQ(result.body, "hello");
        }
    }
}

TEST(HttpExchange, NoHeaderLineChangesHowTheBodyIsRead) {
    const struct {
        const char *name;
        std::string reply;
        const char *error;
    } cases[] = {
        {"chunked", "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", nullptr},
        // curl ignores the folded line and http.client joins it to X-Note: both read the chunked
        // body by its length, as its raw bytes.
        {"folded Transfer-Encoding",
         "X-Note: a\r\n Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "a header line is folded"},
        {"folded with a tab", "Content-Length: 5\r\nX-Note: a\r\n\tb\r\n\r\nhello",
         "a header line is folded"},
        // curl refuses it; http.client keeps the NUL in the value.
        {"NUL in a value", "Content-Length: 5\r\nX-Note: a\0b\r\n\r\nhello"s,
         "a header line holds a NUL byte"},
        // curl reads one header; http.client takes the CR for a line end and reads a chunked body.
        {"bare CR", "Content-Length: 5\r\nX-Note: a\rTransfer-Encoding: chunked\r\n\r\nhello",
         "a header line holds a bare CR"},
        // curl fails ("Unrecognized content encoding type"); http.client returns the bytes as
        // they came.
        {"unknown coding", "Transfer-Encoding: x-unknown\r\n\r\nhello",
         "its transfer coding \"x-unknown\" is not supported"},
        {"gzip before chunked", "Transfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "its transfer coding \"gzip\" is not supported"},
        // curl decodes the chunks once; http.client returns them raw.
        {"chunked twice",
         "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "it is chunked twice"},
        {"no coding named", "Transfer-Encoding: ,\r\nContent-Length: 5\r\n\r\nhello",
         "its Transfer-Encoding names no coding"},
        {"folded trailer", "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nX-Sum: 1\r\n 2\r\n\r\n",
         "a header line is folded"},
        // curl strips the tabs around the value as optional whitespace too.
        {"tabs around a value", "Content-Length:\t5\t\r\n\r\nhello", nullptr},
        // In the next four curl ignores the line (no header's name holds whitespace) and reads
        // "hello" until the close, not two bytes.
        {"space before the colon", "Content-Length : 2\r\n\r\nhello", "a header name holds whitespace"},
        {"tab before the colon", "Content-Length\t: 2\r\n\r\nhello", "a header name holds whitespace"},
        {"VT before a name", "\vContent-Length: 2\r\n\r\nhello", "a header name holds whitespace"},
        {"FF before a name", "\fContent-Length: 2\r\n\r\nhello", "a header name holds whitespace"},
        // curl ignores the line and hands out the chunks raw, as they came until the close.
        {"space before the colon of Transfer-Encoding",
         "Transfer-Encoding : chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "a header name holds whitespace"},
        // Only space and tab are optional whitespace; curl reads two bytes here.
        {"VT after a length", "Content-Length: 2\v\r\n\r\nhello", "its Content-Length is \"2\v\""},
        // curl fails: "Failed reading the chunked-encoded stream".
        {"trailer without a colon", "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nX-Sum\r\n\r\n",
         "a header line has no colon"},
        // curl and http.client read "hello" in the next six: whitespace may stand after the size
        // and around an extension's ";" and "=".
        {"chunk extension", "Transfer-Encoding: chunked\r\n\r\n5;name=value\r\nhello\r\n0\r\n\r\n", nullptr},
        {"space after a chunk size", "Transfer-Encoding: chunked\r\n\r\n5 \r\nhello\r\n0\r\n\r\n", nullptr},
        {"tab after a chunk size", "Transfer-Encoding: chunked\r\n\r\n5\t\r\nhello\r\n0 \t\r\n\r\n", nullptr},
        {"space before an extension", "Transfer-Encoding: chunked\r\n\r\n5 ;a=b\r\nhello\r\n0\r\n\r\n",
         nullptr},
        {"tab before an extension", "Transfer-Encoding: chunked\r\n\r\n5\t;a=b\r\nhello\r\n0\t;a=b\r\n\r\n",
         nullptr},
        {"whitespace around the extension's parts",
         "Transfer-Encoding: chunked\r\n\r\n5 \t; a = b ;\tc\r\nhello\r\n0\r\n\r\n", nullptr},
        // Refused by curl ("Illegal or missing hexadecimal sequence in chunked-encoding") or read
        // differently by the two (curl takes "0x5" for the last chunk, http.client for 5 bytes).
        {"space before a chunk size", "Transfer-Encoding: chunked\r\n\r\n 5\r\nhello\r\n0\r\n\r\n",
         "a chunk size is \" 5\""},
        {"text after a padded chunk size", "Transfer-Encoding: chunked\r\n\r\n5 x\r\nhello\r\n0\r\n\r\n",
         "a chunk size is \"5 x\""},
        {"no chunk size before an extension", "Transfer-Encoding: chunked\r\n\r\n;a=b\r\nhello\r\n0\r\n\r\n",
         "a chunk size is \";a=b\""},
        {"chunk size not hex", "Transfer-Encoding: chunked\r\n\r\n0x5\r\nhello\r\n0\r\n\r\n",
         "a chunk size is \"0x5\""},
        {"CR in a chunk size line", "Transfer-Encoding: chunked\r\n\r\n5\r;x\r\nhello\r\n0\r\n\r\n",
         "a chunk size is \"5\r;x\""},
        {"CR in the padding", "Transfer-Encoding: chunked\r\n\r\n5 \r ;x\r\nhello\r\n0\r\n\r\n",
         "a chunk size is \"5 \r ;x\""},
        // The refusal quotes the line's first 40 bytes, here those before the NUL.
        {"NUL in an extension",
         "Transfer-Encoding: chunked\r\n\r\n5;checksum=0123456789abcdef0123456789abc\0def\r\nhello\r\n0\r\n\r\n"s,
         "a chunk size is \"5;checksum=0123456789abcdef0123456789abc\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer server(wholeReply("HTTP/1.1 200 OK\r\n" + c.reply));
        expectHelloOrRefused(runExchange(server.url()), c.error ? QString::fromUtf8(c.error) : QString());
    }
}

TEST(HttpExchange, OnlyAnHttp1StatusLineIsRead) {
    const struct {
        const char *name;
        std::string statusLine;
        bool valid;
    } cases[] = {
        {"with a reason", "HTTP/1.1 200 OK", true},
        {"HTTP/1.0", "HTTP/1.0 200 OK", true},
        // curl takes it too.
        {"without a reason", "HTTP/1.1 200", true},
        // curl: "Unsupported HTTP version in response".
        {"two-digit minor version", "HTTP/1.10 200 OK", false},
        {"tab after the version", "HTTP/1.1\t200 OK", false},
        // curl: "Unsupported response code in HTTP response".
        {"four digits", "HTTP/1.1 2000 OK", false},
        // curl reads status 200 from these four.
        {"two spaces", "HTTP/1.1  200 OK", false},
        {"no space before the reason", "HTTP/1.1 200OK", false},
        {"bare CR in the reason", "HTTP/1.1 200 O\rK", false},
        {"HTTP/2", "HTTP/2 200 OK", false},
        // curl: "Nul byte in header".
        {"NUL in the reason", "HTTP/1.1 200 O\0K"s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer server(wholeReply(c.statusLine + "\r\nContent-Length: 5\r\n\r\nhello"));
        expectHelloOrRefused(runExchange(server.url()),
                             c.valid ? QString()
                                     : QStringLiteral("its status line is \"%1\"")
                                           .arg(QString::fromUtf8(QByteArray::fromStdString(c.statusLine))));
    }
}

// A chunk size line's limit (1,024 bytes) holds whether the line comes in one piece or in several.
// curl ignores extensions and reads "hello" after a 2,000-byte line too.
TEST(HttpExchange, AChunkSizeLineIsBoundedHoweverItArrives) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;";
    const std::string tail = "\r\nhello\r\n0\r\n\r\n";
    const struct {
        const char *name;
        qint64 extensionBytes;
        qint64 pieces;
        bool valid;
    } cases[] = {
        {"1,000 bytes at once", 1000, 1, true},
        {"1,000 bytes in pieces", 1000, 4, true},
        {"the longest line, 1,024 bytes, in pieces", 1022, 2, true},
        {"one byte more, at once", 1023, 1, false},
        {"2,000 bytes at once", 2000, 1, false},
        {"2,000 bytes in pieces", 2000, 4, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer::Reply reply;
        reply.head = head;
        reply.piece = std::string(c.extensionBytes / c.pieces, 'x');
        reply.pieces = c.pieces;
        reply.tail = tail;
        reply.pause = c.pieces > 1 ? 20ms : 0ms;
        RawReplyServer server(reply);
        expectHelloOrRefused(runExchange(server.url()),
                             c.valid ? QString() : QStringLiteral("a chunk size line is too long"));
    }
}

// A chunk that runs on past its size without a line end is refused as its bytes come, not held
// until the connection ends: the body's limit counts only the chunks' data.
TEST(HttpExchange, AChunkRunningOnPastItsSizeIsRefusedAsItArrives) {
    RawReplyServer::Reply reply;
    reply.head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello";
    reply.piece = std::string(64 * 1024, 'x');
    reply.pieces = 64;
    // The connection stays open: a client that holds on waits for the silence time-out.
    reply.ending = Ending::tlsCloseKeepOpen;
    RawReplyServer server(reply);
    expectHelloOrRefused(runExchange(server.url()), QStringLiteral("a chunk is longer than its size"));
}

// The room for a body grows with what arrives, never with what the reply announces, however
// high the limit.
TEST(HttpExchange, AnAnnouncedLengthTakesNoMemoryBeforeItsBytesArrive) {
    constexpr qint64 hugeLimit = qint64(1) << 62;
    const HttpExchangeLimits limits{0ms, 30s, 0ms, hugeLimit};

    // http.client runs out of memory on this one; curl reports the missing bytes.
    RawReplyServer announced(wholeReply("HTTP/1.1 200 OK\r\nContent-Length: 999999999999999999\r\n\r\n[]"));
    const ExchangeResult cut = runExchange(announced.url(), limits);
    EXPECT_EQ(cut.error, HttpExceptionType::connectionError);
    EXPECT_TRUE(cut.text.contains(QLatin1String("closed before the whole reply arrived")))
        << cut.text.toStdString();

    RawReplyServer::Reply large = wholeReply("HTTP/1.1 200 OK\r\n\r\n");
    large.piece = std::string(100'000, 'x');
    large.pieces = 3;
    RawReplyServer untilClose(large);
    const ExchangeResult whole = runExchange(untilClose.url(), limits);
    EXPECT_FALSE(whole.error) << whole.text.toStdString();
    EXPECT_EQ(whole.body.size(), 300'000);
    EXPECT_LE(whole.bodyRoom, 2 * 300'000);
}

TEST(HttpExchange, ABodyLimitOfZeroIsRefusedWhenTheOptionsAreMade) {
    EXPECT_THROW(BoundedHttpExchange(getRequest(QStringLiteral("http://127.0.0.1/")), HttpExchangeLimits{}),
                 std::invalid_argument);
    HttpClientOptions options;
    options.maxReplyBytes = 0;
    EXPECT_THROW(HttpClient{options}, std::invalid_argument);
    HttpClient client;
    EXPECT_THROW(client.setOptions(options), std::invalid_argument);
    EXPECT_EQ(client.options().maxReplyBytes, HttpClientOptions::defaultMaxReplyBytes);
}

} // namespace
} // namespace stelo

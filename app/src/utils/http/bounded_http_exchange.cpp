#include "utils/http/bounded_http_exchange.h"

#include <QCoroSignal>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace stelo {
namespace {

// Bytes the socket may hold unread; past it, the kernel's window makes the sender wait.
constexpr qint64 kSocketReadBufferBytes = 256 * 1024;
// A chunk-size line is a hex number and perhaps a short extension (its line end not counted).
constexpr qint64 kMaxChunkSizeLine = 1024;
// The body's first room, whatever the reply announces.
constexpr qint64 kFirstBodyRoom = 64 * 1024;

HttpException malformed(const QString &what) {
    return HttpException(HttpExceptionType::unknown, QStringLiteral("The reply is not valid HTTP: ") + what);
}

HttpException tooLarge(qint64 maxBytes) {
    return HttpException(HttpExceptionType::unknown,
                         QStringLiteral("The reply is larger than %1 bytes and was aborted").arg(maxBytes));
}

void startIfSet(QTimer &timer, std::chrono::milliseconds after) {
    if (after.count() > 0) {
        timer.start(after);
    }
}

bool isCleanHeaderPart(const QByteArray &part) {
    return !part.contains('\r') && !part.contains('\n') && !part.contains('\0');
}

// HTTP's optional whitespace: space and tab, not the other characters C calls blank.
bool isOptionalWhitespace(char c) {
    return c == ' ' || c == '\t';
}

bool isWhitespace(char c) {
    return isOptionalWhitespace(c) || c == '\v' || c == '\f';
}

QByteArray withoutOptionalWhitespace(const QByteArray &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isOptionalWhitespace(text[begin])) {
        ++begin;
    }
    while (end > begin && isOptionalWhitespace(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// Why a received header or trailer line (its line end taken off) is refused, or "". A line that
// starts with a blank continues the one before (obsolete folding): read as a header of its own,
// or joined to the one before, it could change how the body is framed. A name with whitespace in
// it ("Content-Length : 2") is no header to other readers, so it must not frame the body here.
QString fieldLineFault(const QByteArray &line) {
    if (line.isEmpty()) {
        return {};
    }
    if (line.startsWith(' ') || line.startsWith('\t')) {
        return QStringLiteral("a header line is folded");
    }
    if (line.contains('\0')) {
        return QStringLiteral("a header line holds a NUL byte");
    }
    if (line.contains('\r')) {
        return QStringLiteral("a header line holds a bare CR");
    }
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) {
        return QStringLiteral("a header line has no colon");
    }
    if (colon == 0) {
        return QStringLiteral("a header line has no name");
    }
    if (std::any_of(line.begin(), line.begin() + colon, isWhitespace)) {
        return QStringLiteral("a header name holds whitespace");
    }
    return {};
}

// "12", not "+12", " 12" or "0x12".
std::optional<qint64> decimal(const QByteArray &text) {
    if (text.isEmpty() || text.size() > 18) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    return text.toLongLong();
}

std::optional<qint64> hexadecimal(const QByteArray &text) {
    if (text.isEmpty() || text.size() > 15) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    return text.toLongLong(nullptr, 16);
}

// The size of a chunk size line: hex digits from the line's start, then optional whitespace
// before the extensions' ";" or the line end (curl and Python's http.client read both). What
// follows a ";" only names extensions, which nobody here reads; a CR or NUL anywhere in the line
// could end it early for another reader, so the line is refused.
std::optional<qint64> chunkSizeOf(const QByteArray &line) {
    if (line.contains('\r') || line.contains('\0')) {
        return std::nullopt;
    }
    const qsizetype digits =
        std::find_if_not(line.begin(), line.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }) -
        line.begin();
    qsizetype rest = digits;
    while (rest < line.size() && isOptionalWhitespace(line[rest])) {
        ++rest;
    }
    if (rest < line.size() && line[rest] != ';') {
        return std::nullopt;
    }
    return hexadecimal(line.left(digits));
}

// "HTTP/1.<digit> <three digits>", then the end or a space and a reason without NUL or CR.
std::optional<int> statusCodeOf(const QByteArray &line) {
    constexpr qsizetype codeStart = 9;
    constexpr qsizetype codeEnd = codeStart + 3;
    if (line.size() < codeEnd || !line.startsWith("HTTP/1.") ||
        !std::isdigit(static_cast<unsigned char>(line[7])) || line[8] != ' ' ||
        (line.size() > codeEnd && line[codeEnd] != ' ') || line.contains('\0') || line.contains('\r')) {
        return std::nullopt;
    }
    const qint64 status = decimal(line.mid(codeStart, 3)).value_or(0);
    return status >= 100 ? std::optional(static_cast<int>(status)) : std::nullopt;
}

} // namespace

void checkBodyLimit(qint64 maxBodyBytes) {
    if (maxBodyBytes <= 0) {
        throw std::invalid_argument("The reply size limit must be above zero");
    }
}

QString millisText(std::chrono::milliseconds duration) {
    return QString::number(duration.count()) + QStringLiteral(" ms");
}

BoundedHttpExchange::BoundedHttpExchange(HttpExchangeRequest request, HttpExchangeLimits limits,
                                         QObject *parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_limits(limits) {
    checkBodyLimit(m_limits.maxBodyBytes);
    for (QTimer *timer : {&m_connectTimer, &m_silenceTimer, &m_deadlineTimer}) {
        timer->setSingleShot(true);
    }
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        fail(HttpException(HttpExceptionType::connectionTimeout,
                           QStringLiteral("The connection took longer than %1 and was aborted")
                               .arg(millisText(m_limits.connectTimeout))));
    });
    connect(&m_silenceTimer, &QTimer::timeout, this, [this] {
        fail(HttpException(HttpExceptionType::receiveTimeout,
                           QStringLiteral("No reply data arrived for %1; the request was aborted")
                               .arg(millisText(m_limits.receiveTimeout))));
    });
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] {
        fail(HttpException(HttpExceptionType::receiveTimeout,
                           QStringLiteral("The request took longer than %1 in all and was aborted")
                               .arg(millisText(m_limits.deadline))));
    });
}

BoundedHttpExchange::~BoundedHttpExchange() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QByteArray BoundedHttpExchange::requestBytes() const {
    QByteArray target =
        m_request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty()) {
        target = "/";
    }
    const QByteArray host =
        m_request.url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toUtf8();
    QByteArray bytes = m_request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : m_request.headers) {
        bytes += name + ": " + value + "\r\n";
    }
    if (!m_request.body.isEmpty() || m_request.method == "POST" || m_request.method == "PUT") {
        bytes += "Content-Length: " + QByteArray::number(m_request.body.size()) + "\r\n";
    }
    return bytes + "Connection: close\r\n\r\n" + m_request.body;
}

void BoundedHttpExchange::start() {
    for (const auto &[name, value] : m_request.headers) {
        if (name.isEmpty() || name.contains(':') || !isCleanHeaderPart(name) || !isCleanHeaderPart(value)) {
            fail(HttpException(HttpExceptionType::unknown, QStringLiteral("A request header is not valid")));
            return;
        }
    }
    m_secure = m_request.url.scheme() == QLatin1String("https");
    if (m_secure) {
        m_socket = std::make_unique<QSslSocket>();
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    m_socket->setReadBufferSize(kSocketReadBufferBytes);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &BoundedHttpExchange::onReadyRead);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &BoundedHttpExchange::onClosed);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, &BoundedHttpExchange::onSocketError);
    connect(m_socket.get(), &QTcpSocket::bytesWritten, this,
            [this] { startIfSet(m_silenceTimer, m_limits.receiveTimeout); });
    const quint16 port = static_cast<quint16>(m_request.url.port(m_secure ? 443 : 80));
    if (m_secure) {
        auto *ssl = static_cast<QSslSocket *>(m_socket.get());
        connect(ssl, &QSslSocket::encrypted, this, &BoundedHttpExchange::onConnected);
        connect(ssl, &QSslSocket::alertReceived, this, [this](QSsl::AlertLevel, QSsl::AlertType type) {
            m_tlsClosed = m_tlsClosed || type == QSsl::AlertType::CloseNotify;
        });
        ssl->connectToHostEncrypted(m_request.url.host(), port);
    } else {
        connect(m_socket.get(), &QTcpSocket::connected, this, &BoundedHttpExchange::onConnected);
        m_socket->connectToHost(m_request.url.host(), port);
    }
    startIfSet(m_connectTimer, m_limits.connectTimeout);
    startIfSet(m_silenceTimer, m_limits.receiveTimeout);
    startIfSet(m_deadlineTimer, m_limits.deadline);
}

QCoro::Task<> BoundedHttpExchange::run() {
    start();
    if (!isFinished()) {
        co_await qCoro(this, &BoundedHttpExchange::finished);
    }
}

void BoundedHttpExchange::abort() {
    fail(HttpException(HttpExceptionType::cancel, QStringLiteral("The request was cancelled")));
}

void BoundedHttpExchange::onConnected() {
    m_connectTimer.stop();
    if (!m_secure) {
        m_closeProbe.watch(m_socket->socketDescriptor());
    }
    m_stage = Stage::statusLine;
    m_socket->write(requestBytes());
}

void BoundedHttpExchange::onReadyRead() {
    if (m_stage == Stage::finished) {
        return;
    }
    startIfSet(m_silenceTimer, m_limits.receiveTimeout);
    m_buffer += m_socket->readAll();
    parse();
}

// A close is judged by what had arrived when it came. Over TLS only the TLS close is one (a
// closed TCP connection may have been cut by anyone on the way); it may come while the server
// keeps the TCP connection open.
void BoundedHttpExchange::onClosed() {
    if (m_stage == Stage::finished) {
        return;
    }
    m_buffer += m_socket->readAll();
    parse();
    if (m_stage == Stage::finished) {
        return;
    }
    if (m_stage == Stage::body && m_framing == Framing::untilClose && closedCleanly()) {
        end();
        return;
    }
    QString why = QStringLiteral("The connection closed before the whole reply arrived");
    if (m_secure && !m_tlsClosed) {
        why = QStringLiteral("The connection closed before the whole reply and the TLS close arrived");
    } else if (!m_secure && m_closeProbe.wasReset()) {
        why = QStringLiteral("The connection was reset before the whole reply arrived");
    }
    fail(HttpException(HttpExceptionType::connectionError, QStringLiteral("The request failed"), why));
}

bool BoundedHttpExchange::closedCleanly() const {
    return m_secure ? m_tlsClosed : !m_closeProbe.wasReset();
}

void BoundedHttpExchange::onSocketError() {
    if (m_stage == Stage::finished) {
        return;
    }
    const QAbstractSocket::SocketError error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onClosed();
        return;
    }
    if (error != QAbstractSocket::SslHandshakeFailedError) {
        fail(HttpException(HttpExceptionType::connectionError, QStringLiteral("The request failed"),
                           m_socket->errorString()));
        return;
    }
    // A handshake that failed on the certificate, or one with a server that does not speak TLS.
    const bool certificate = !static_cast<QSslSocket *>(m_socket.get())->sslHandshakeErrors().isEmpty();
    fail(HttpException(certificate ? HttpExceptionType::badCertificate : HttpExceptionType::connectionError,
                       certificate ? QStringLiteral("The server's certificate is not trusted")
                                   : QStringLiteral("The TLS handshake with the server failed"),
                       m_socket->errorString()));
}

bool BoundedHttpExchange::takeLine(QByteArray &line) {
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0) {
        return false;
    }
    line = m_buffer.left(end);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    m_buffer.remove(0, end + 1);
    if (m_stage == Stage::statusLine || m_stage == Stage::headers || m_stage == Stage::trailers) {
        m_headerBytes += end + 1;
    }
    return true;
}

void BoundedHttpExchange::parse() {
    QByteArray line;
    while (m_stage != Stage::finished) {
        const Stage stage = m_stage;
        if (stage == Stage::body || stage == Stage::chunkData) {
            if (m_buffer.isEmpty() && m_remaining > 0) {
                return;
            }
            takeBody(m_framing == Framing::untilClose ? m_buffer.size()
                                                      : std::min<qint64>(m_remaining, m_buffer.size()));
            if (m_buffer.isEmpty() && m_framing == Framing::untilClose) {
                return;
            }
            continue;
        }
        const bool inHeaderBlock =
            stage == Stage::statusLine || stage == Stage::headers || stage == Stage::trailers;
        if (!takeLine(line)) {
            if (inHeaderBlock && m_headerBytes + m_buffer.size() > maxHeaderBytes) {
                fail(malformed(
                    QStringLiteral("its header block is larger than %1 bytes").arg(maxHeaderBytes)));
            } else if (stage == Stage::chunkSize && m_buffer.size() > kMaxChunkSizeLine + 1) {
                // Beyond the longest line and its CR.
                fail(malformed(QStringLiteral("a chunk size line is too long")));
            } else if (stage == Stage::chunkEnd && m_buffer.size() > 1) {
                // Only a line end may follow a chunk's data; held on, the rest would be unbounded.
                fail(malformed(QStringLiteral("a chunk is longer than its size")));
            }
            return;
        }
        if (inHeaderBlock && m_headerBytes > maxHeaderBytes) {
            fail(malformed(QStringLiteral("its header block is larger than %1 bytes").arg(maxHeaderBytes)));
            return;
        }
        if (stage == Stage::headers || stage == Stage::trailers) {
            const QString fault = fieldLineFault(line);
            if (!fault.isEmpty()) {
                fail(malformed(fault));
                return;
            }
        }
        switch (stage) {
        case Stage::statusLine:
            takeStatusLine(line);
            break;
        case Stage::headers:
            takeHeaderLine(line);
            break;
        case Stage::chunkSize:
            takeChunkSize(line);
            break;
        case Stage::chunkEnd:
            if (!line.isEmpty()) {
                fail(malformed(QStringLiteral("a chunk is longer than its size")));
                return;
            }
            m_stage = Stage::chunkSize;
            break;
        case Stage::trailers:
            if (line.isEmpty()) {
                end();
            }
            break;
        default:
            return;
        }
    }
}

void BoundedHttpExchange::takeStatusLine(const QByteArray &line) {
    // "HTTP/1.1 200 OK"; the reason may be empty.
    const std::optional<int> status = statusCodeOf(line);
    if (!status) {
        fail(malformed(QStringLiteral("its status line is \"%1\"").arg(QString::fromUtf8(line.left(80)))));
        return;
    }
    m_reply.statusCode = *status;
    m_stage = Stage::headers;
}

void BoundedHttpExchange::takeHeaderLine(const QByteArray &line) {
    if (line.isEmpty()) {
        startBody();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon).toLower();
    const QByteArray value = withoutOptionalWhitespace(line.mid(colon + 1));
    if (name == "content-type") {
        m_reply.contentType = value;
    } else if (name == "transfer-encoding") {
        takeTransferCoding(value);
    } else if (name == "content-length") {
        const std::optional<qint64> length = decimal(value);
        if (!length || (m_sawContentLength && *length != m_remaining)) {
            fail(malformed(
                QStringLiteral("its Content-Length is \"%1\"").arg(QString::fromUtf8(value.left(40)))));
            return;
        }
        m_sawContentLength = true;
        m_remaining = *length;
    }
}

// Only chunked is decoded here, and only once; a body in any other coding would come out as bytes
// the caller cannot read, so the reply fails instead.
void BoundedHttpExchange::takeTransferCoding(const QByteArray &value) {
    bool named = false;
    for (const QByteArray &item : value.split(',')) {
        const QByteArray coding = withoutOptionalWhitespace(item).toLower();
        if (coding.isEmpty()) {
            continue;
        }
        named = true;
        if (coding != "chunked") {
            fail(malformed(QStringLiteral("its transfer coding \"%1\" is not supported")
                               .arg(QString::fromUtf8(coding.left(40)))));
            return;
        }
        if (m_framing == Framing::chunked) {
            fail(malformed(QStringLiteral("it is chunked twice")));
            return;
        }
        m_framing = Framing::chunked;
    }
    if (!named) {
        fail(malformed(QStringLiteral("its Transfer-Encoding names no coding")));
    }
}

void BoundedHttpExchange::startBody() {
    const int status = m_reply.statusCode;
    if (status < 200) {
        // An interim reply ("100 Continue"); the real one follows.
        m_reply = {};
        m_framing = Framing::none;
        m_sawContentLength = false;
        m_remaining = 0;
        m_stage = Stage::statusLine;
        return;
    }
    if (status == 204 || status == 304 || m_request.method == "HEAD") {
        end();
        return;
    }
    if (m_framing == Framing::chunked) {
        m_stage = Stage::chunkSize;
        return;
    }
    if (m_framing == Framing::none) {
        m_framing = m_sawContentLength ? Framing::length : Framing::untilClose;
    }
    if (m_framing == Framing::length && m_remaining > m_limits.maxBodyBytes) {
        fail(tooLarge(m_limits.maxBodyBytes));
        return;
    }
    m_stage = Stage::body;
    if (m_framing == Framing::length && m_remaining == 0) {
        end();
    }
}

void BoundedHttpExchange::takeChunkSize(const QByteArray &line) {
    if (line.size() > kMaxChunkSizeLine) {
        fail(malformed(QStringLiteral("a chunk size line is too long")));
        return;
    }
    const std::optional<qint64> size = chunkSizeOf(line);
    if (!size) {
        fail(malformed(QStringLiteral("a chunk size is \"%1\"").arg(QString::fromUtf8(line.left(40)))));
        return;
    }
    if (*size == 0) {
        m_headerBytes = 0;
        m_stage = Stage::trailers;
        return;
    }
    m_remaining = *size;
    m_stage = Stage::chunkData;
}

// The body's room grows with what has arrived, never with what the reply announces: a length is
// only a promise, and a reply that announces more than it sends must not take that memory. The
// room doubles from a small first room but never past the limit or the announced length (needed
// is within both), so a body at its limit is not held in a block twice its size.
void BoundedHttpExchange::reserveBody(qint64 needed) {
    qint64 room = std::max({needed, 2 * qint64(m_reply.body.capacity()), kFirstBodyRoom});
    room = std::min(room, m_limits.maxBodyBytes);
    if (m_framing == Framing::length) {
        room = std::min(room, m_reply.body.size() + m_remaining);
    }
    m_reply.body.reserve(room);
}

void BoundedHttpExchange::takeBody(qint64 count) {
    if (m_reply.body.size() + count > m_limits.maxBodyBytes) {
        fail(tooLarge(m_limits.maxBodyBytes));
        return;
    }
    if (m_reply.body.capacity() < m_reply.body.size() + count) {
        reserveBody(m_reply.body.size() + count);
    }
    m_reply.body.append(m_buffer.constData(), count);
    m_buffer.remove(0, count);
    if (m_framing == Framing::untilClose) {
        return;
    }
    m_remaining -= count;
    if (m_remaining > 0) {
        return;
    }
    if (m_framing == Framing::chunked) {
        m_stage = Stage::chunkEnd;
    } else {
        end();
    }
}

void BoundedHttpExchange::fail(HttpException error) {
    if (m_stage == Stage::finished) {
        return;
    }
    m_error = std::move(error);
    end();
}

void BoundedHttpExchange::end() {
    m_stage = Stage::finished;
    m_connectTimer.stop();
    m_silenceTimer.stop();
    m_deadlineTimer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    m_closeProbe.release();
    emit finished();
}

} // namespace stelo

/*
 * Sends JSON requests and streams downloads for a caller. post and get fill RequestOptions;
 * request adds the base address and a JSON content type, waits at the gate and reports failures to
 * the interceptors. send runs the request interceptors, performs one BoundedHttpExchange through
 * exchange, checks the status, decodes the body and runs the response interceptors. downloadToFile
 * instead goes through m_network and finish, which feeds each body piece to a sink under connect
 * and receive time-outs. Both paths register their work in m_inFlight or m_exchanges, so the
 * destructor can abort it and the resumed coroutines throw a cancel error.
 */
#include "utils/http/http_client.h"

#include "utils/async/owner_guard.h"
#include "utils/http/address_for_log.h"

#include <QCoroNetworkReply>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>

namespace stelo {
namespace {

// Bounded, the read buffer makes Qt's network thread wait until a piece has been taken.
constexpr qint64 kReplyReadBufferBytes = 256 * 1024;

bool isJsonMimeType(const QByteArray &contentType) {
    // Parameters after ';' are dropped and case is ignored. Example: "Application/Problem+JSON;
    // charset=utf-8" becomes "application/problem+json" and counts as JSON.
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" ||
           (mime.startsWith("application/") && mime.endsWith("+json"));
}

// Errors of the network layer (codes below 200) as opposed to HTTP status errors.
bool isTransportError(QNetworkReply::NetworkError error) {
    // NoError is excluded, while OperationCanceledError, which abort produces, counts as a
    // transport error.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Codes not listed here, such as TimeoutError, map to unknown. finish handles time-outs itself
// before reaching this mapping.
HttpExceptionType classifyTransportError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return HttpExceptionType::badCertificate;
    case QNetworkReply::OperationCanceledError:
        return HttpExceptionType::cancel;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return HttpExceptionType::connectionError;
    default:
        return HttpExceptionType::unknown;
    }
}

ResponseData decodeData(const QByteArray &body, const QByteArray &contentType) {
    // An empty body is no data whatever its content type, so an empty JSON reply does not fail to
    // parse.
    if (body.isEmpty()) {
        return std::monostate{};
    }
    if (!isJsonMimeType(contentType)) {
        return QString::fromUtf8(body);
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Only a body marked as JSON can fail here; unmarked text is never parsed.
        throw HttpException(
            HttpExceptionType::unknown, QStringLiteral("The reply is marked as JSON but is not valid JSON"),
            QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    }
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Starts timer, which aborts reply and sets fired when it runs out; a zero duration starts nothing.
void startAbortTimer(QTimer &timer, QNetworkReply *reply, bool &fired, std::chrono::milliseconds after) {
    timer.setSingleShot(true);
    // The caller's fired flag is captured by reference, so it must outlive the timer. In finish it
    // is declared before the timer and so is destroyed after it.
    if (after.count() <= 0) {
        return;
    }
    // Using reply as the context drops the connection if the reply is deleted first.
    QObject::connect(&timer, &QTimer::timeout, reply, [&fired, reply] {
        fired = true;
        reply->abort();
    });
    timer.start(after);
}

// The address as a URL, or an error for one that cannot be requested.
QUrl checkedUrl(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    // Both a scheme and a host are required. With no base address, get with a bare path like
    // "v1/items" fails here rather than at the network layer.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        throw HttpException(HttpExceptionType::unknown,
                            QStringLiteral("Invalid request address \"%1\"").arg(addressForLog(address)));
    }
    return url;
}

} // namespace

// Example: base "api/" and path "/v1/items" give "api/v1/items". An empty path gives the base
// alone, and an empty base gives the path unchanged.
QString RequestOptions::uri() const {
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    if (base.isEmpty()) {
        return path;
    }
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/'))) {
        tail.remove(0, 1);
    }
    return tail.isEmpty() ? base : base + QLatin1Char('/') + tail;
}

HttpClient::HttpClient(HttpClientOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    // Throwing here abandons construction, so no client exists with an unlimited body size.
    checkBodyLimit(m_options.maxReplyBytes);
    // Set on the manager as well as on each request made by makeRequest.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void HttpClient::setOptions(HttpClientOptions options) {
    // Checked before the assignment, so rejected options leave the old ones in place.
    checkBodyLimit(options.maxReplyBytes);
    m_options = std::move(options);
}

HttpClient::~HttpClient() {
    // Set first, so coroutines resumed by the aborts below see it and throw a cancel error instead
    // of reporting to interceptors.
    m_closing = true;
    // Aborting resumes the waiting request, which takes its reply out of the set.
    const QSet<QNetworkReply *> inFlight = m_inFlight;
    for (QNetworkReply *reply : inFlight) {
        reply->abort();
    }
    const QSet<BoundedHttpExchange *> exchanges = m_exchanges;
    for (BoundedHttpExchange *exchange : exchanges) {
        exchange->abort();
    }
}

void HttpClient::addInterceptor(std::unique_ptr<Interceptor> interceptor) {
    m_interceptors.push_back(std::move(interceptor));
}

void HttpClient::setGate(Gate gate) {
    m_gate = std::move(gate);
}

QCoro::Task<> HttpClient::passGate() {
    if (!m_gate) {
        co_return;
    }
    // The gate may take any time, so the client can be gone or closing when it completes.
    const OwnerGuard guard(this);
    co_await m_gate();
    if (!guard || m_closing) {
        throw HttpException(HttpExceptionType::cancel,
                            QStringLiteral("The client closed while the request waited to go"));
    }
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, OrderedJson data) {
    RequestOptions options;
    options.method = "POST";
    options.path = std::move(path);
    options.data = std::move(data);
    co_return co_await request(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::get(QString path) {
    RequestOptions options;
    options.method = "GET";
    options.path = std::move(path);
    co_return co_await request(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::request(RequestOptions options) {
    options.baseUrl = m_options.baseUrl;
    // Added before the request interceptors run in send, so they see it. It is added to GET
    // requests too.
    options.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    co_await passGate();
    const OwnerGuard guard(this);
    try {
        co_return co_await send(options);
    } catch (const HttpException &error) {
        // The interceptors belong to the client, so they are only called while it still exists and
        // is not closing.
        if (guard && !m_closing) {
            reportError(options, error);
        }
        throw;
    }
}

QNetworkRequest HttpClient::makeRequest(const QString &address) const {
    // Used only by downloadToFile. A zero receive time-out leaves Qt's default transfer time-out
    // in place.
    QNetworkRequest request(checkedUrl(address));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_options.receiveTimeout.count() > 0) {
        request.setTransferTimeout(static_cast<int>(m_options.receiveTimeout.count()));
    }
    return request;
}

QCoro::Task<HttpResponse> HttpClient::send(RequestOptions options) {
    runRequestInterceptors(options);
    HttpExchangeRequest request;
    request.url = checkedUrl(options.uri());
    request.method = options.method;
    request.headers = options.headers;
    // Null data gives an empty body, which is what get sends.
    request.body = options.data.isNull() ? QByteArray() : options.data.toJson();
    const HttpExchangeReply reply = co_await exchange(request);
    // The exchange returns any status. Here anything outside 2xx becomes badResponse carrying the
    // code.
    if (reply.statusCode < 200 || reply.statusCode > 299) {
        throw HttpException(
            HttpExceptionType::badResponse,
            QStringLiteral("The reply has status code %1, outside 200-299").arg(reply.statusCode), QString(),
            reply.statusCode);
    }

    HttpResponse response;
    response.request = options;
    response.statusCode = reply.statusCode;
    response.realUri = request.url;
    response.contentType = reply.contentType;
    // With decodeJson off, an empty content type is passed, so isJsonMimeType fails and the body
    // stays text.
    response.data = decodeData(reply.body, m_options.decodeJson ? response.contentType : QByteArray());
    runResponseInterceptors(response);
    co_return response;
}

QCoro::Task<HttpExchangeReply> HttpClient::exchange(HttpExchangeRequest request) {
    // The limits are copied at the start, so setOptions during the call does not change this
    // exchange.
    const HttpExchangeLimits limits{m_options.connectTimeout, m_options.receiveTimeout, m_options.deadline,
                                    m_options.maxReplyBytes};
    // Not the client's child: when the client goes, it aborts the exchange, and the exchange
    // must outlive the client until this call has resumed.
    const QPointer<BoundedHttpExchange> exchange = new BoundedHttpExchange(std::move(request), limits);
    const auto release = qScopeGuard([exchange] {
        if (exchange) {
            exchange->deleteLater();
        }
    });
    m_exchanges.insert(exchange.data());
    const OwnerGuard guard(this);
    // The set is touched only while the guard holds, because the set is a member of the client.
    const auto leave = qScopeGuard([this, guard, raw = exchange.data()] {
        if (guard) {
            m_exchanges.remove(raw);
        }
    });
    co_await exchange->run();
    // Checked before the exchange's own error, so a closing client always yields cancel rather
    // than the abort's error.
    if (!guard || m_closing || !exchange) {
        throw HttpException(HttpExceptionType::cancel, QStringLiteral("The HTTP client was closed"));
    }
    if (exchange->error()) {
        throw *exchange->error();
    }
    co_return exchange->reply();
}

QCoro::Task<qint64> HttpClient::downloadToFile(QString url, QString filePath) {
    co_await passGate();
    const QNetworkRequest request = makeRequest(url);
    // QSaveFile writes elsewhere until commit, which is what leaves filePath untouched on failure.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        throw HttpException(HttpExceptionType::unknown, QStringLiteral("Cannot write %1").arg(filePath),
                            file.errorString());
    }
    const QPointer<QNetworkReply> reply = m_network.get(request);
    const auto releaseReply = qScopeGuard([reply] {
        if (reply) {
            reply->deleteLater();
        }
    });
    // Reads errorString when called, so it reports the error of the write or commit that just
    // failed.
    const auto writeError = [&file, &filePath] {
        return HttpException(HttpExceptionType::unknown, QStringLiteral("Cannot write %1").arg(filePath),
                             file.errorString());
    };
    // Each piece goes to the file as it arrives, so a large file never sits in memory.
    bool writeFailed = false;
    try {
        // A short write makes the sink return false. finish then aborts and throws a generic
        // error, which is replaced below by the file's own error.
        co_await finish(reply, [&file, &writeFailed](const QByteArray &piece) {
            writeFailed = file.write(piece) != piece.size();
            return !writeFailed;
        });
    } catch (const HttpException &) {
        if (writeFailed) {
            throw writeError();
        }
        throw;
    }
    if (!file.commit()) {
        throw writeError();
    }
    // The size is read from the committed file, not summed from the pieces.
    co_return QFileInfo(filePath).size();
}

QCoro::Task<int> HttpClient::finish(QPointer<QNetworkReply> reply, BodySink sink) {
    // The buffer is bounded so memory stays bounded while pieces are drained into the sink.
    reply->setReadBufferSize(kReplyReadBufferBytes);
    // Registered so the destructor can abort this reply. The matching removal happens only if the
    // client still exists.
    m_inFlight.insert(reply.data());
    const OwnerGuard guard(this);
    const auto leaveInFlight = qScopeGuard([this, guard, raw = reply.data()] {
        if (guard) {
            m_inFlight.remove(raw);
        }
    });

    // The connect time-out ends once the request has gone out on an open connection.
    bool connectTimedOut = false;
    QTimer connectTimer;
    startAbortTimer(connectTimer, reply.data(), connectTimedOut, m_options.connectTimeout);
    // Once the request is sent, the connect timer stops; silence after that is left to the
    // transfer time-out from makeRequest.
    QObject::connect(reply.data(), &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    // Every piece of the body goes to sink as it arrives, so nothing piles up inside the reply.
    bool refused = false;
    // After a refusal, the sink is not called again, even if readyRead fires once more before the
    // abort completes.
    const auto drain = [&refused, &sink, r = reply.data()] {
        if (!refused && !sink(r->readAll())) {
            refused = true;
            r->abort();
        }
    };
    // The timer is the context object, so this connection ends when finish returns and the timer
    // is destroyed.
    QObject::connect(reply.data(), &QNetworkReply::readyRead, &connectTimer, drain);

    co_await reply.data();
    // Stopped so the timer cannot abort a reply that has already finished.
    connectTimer.stop();
    if (!guard || m_closing || !reply) {
        throw HttpException(HttpExceptionType::cancel, QStringLiteral("The HTTP client was closed"));
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked before the transport error, because the timer's abort also shows up as
    // OperationCanceledError.
    if (connectTimedOut) {
        throw HttpException(HttpExceptionType::connectionTimeout,
                            QStringLiteral("The connection took longer than %1 and was aborted")
                                .arg(millisText(m_options.connectTimeout)));
    }
    // Also checked before the transport error, since a refusal ends the reply through abort.
    if (refused) {
        throw HttpException(HttpExceptionType::unknown, QStringLiteral("The reply's data could not be kept"));
    }
    // A reply without a status code fails here even when Qt reports no error.
    if (isTransportError(error) || !status.isValid()) {
        const bool timedOut =
            error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
        // Either code counts as a receive time-out only when one is set; otherwise it is
        // classified normally, so OperationCanceledError becomes cancel.
        if (timedOut && m_options.receiveTimeout.count() > 0) {
            throw HttpException(HttpExceptionType::receiveTimeout,
                                QStringLiteral("No reply data arrived for %1; the request was aborted")
                                    .arg(millisText(m_options.receiveTimeout)),
                                reply->errorString());
        }
        throw HttpException(classifyTransportError(error), QStringLiteral("The request failed"),
                            reply->errorString());
    }
    const int statusCode = status.toInt();
    if (statusCode < 200 || statusCode > 299) {
        throw HttpException(HttpExceptionType::badResponse,
                            QStringLiteral("The reply has status code %1, outside 200-299").arg(statusCode),
                            reply->errorString(), statusCode);
    }
    // Takes any bytes left in the buffer, so the sink gets the whole body before success is
    // returned.
    drain();
    if (refused) {
        throw HttpException(HttpExceptionType::unknown, QStringLiteral("The reply's data could not be kept"));
    }
    co_return statusCode;
}

void HttpClient::runRequestInterceptors(RequestOptions &options) {
    try {
        for (const auto &interceptor : m_interceptors) {
            interceptor->onRequest(options);
        }
    } catch (const HttpException &) {
        // An HttpException from a stage passes unchanged; other standard exceptions are wrapped
        // with their what() text as the error.
        throw;
    } catch (const std::exception &error) {
        throw HttpException(HttpExceptionType::unknown, QStringLiteral("A request interceptor failed"),
                            QString::fromUtf8(error.what()));
    }
}

void HttpClient::runResponseInterceptors(HttpResponse &response) {
    try {
        for (const auto &interceptor : m_interceptors) {
            interceptor->onResponse(response);
        }
    } catch (const HttpException &) {
        throw;
    } catch (const std::exception &error) {
        throw HttpException(HttpExceptionType::unknown, QStringLiteral("A response interceptor failed"),
                            QString::fromUtf8(error.what()));
    }
}

void HttpClient::reportError(const RequestOptions &options, const HttpException &error) {
    for (const auto &interceptor : m_interceptors) {
        // Each stage has its own try, so one failing stage does not keep the rest from seeing the
        // error.
        try {
            interceptor->onError(options, error);
        } catch (...) {
            // A stage that fails while reporting must not hide the original error.
        }
    }
}

} // namespace stelo

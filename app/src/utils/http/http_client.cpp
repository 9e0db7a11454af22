#include "utils/http/http_client.h"

#include "utils/http/address_for_log.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace stelo {
namespace {

bool isJsonMimeType(const QByteArray &contentType) {
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" ||
           (mime.startsWith("application/") && mime.endsWith("+json"));
}

// Errors of the network layer (codes below 200) as opposed to HTTP status errors.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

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
    if (body.isEmpty()) {
        return std::monostate{};
    }
    if (!isJsonMimeType(contentType)) {
        return QString::fromUtf8(body);
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw HttpException(
            HttpExceptionType::unknown, QStringLiteral("The reply is marked as JSON but is not valid JSON"),
            QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    }
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

QString millisText(std::chrono::milliseconds duration) {
    return QString::number(duration.count()) + QStringLiteral(" ms");
}

} // namespace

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
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() {
    m_closing = true;
    // Aborting resumes the waiting request, which takes its reply out of the set.
    const QSet<QNetworkReply *> inFlight = m_inFlight;
    for (QNetworkReply *reply : inFlight) {
        reply->abort();
    }
}

void HttpClient::addInterceptor(std::unique_ptr<Interceptor> interceptor) {
    m_interceptors.push_back(std::move(interceptor));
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
    options.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const QPointer<HttpClient> self(this);
    try {
        co_return co_await send(options);
    } catch (const HttpException &error) {
        if (self && !self->m_closing) {
            reportError(options, error);
        }
        throw;
    }
}

QCoro::Task<HttpResponse> HttpClient::send(RequestOptions options) {
    runRequestInterceptors(options);

    const QUrl url(options.uri(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        throw HttpException(
            HttpExceptionType::unknown,
            QStringLiteral("Invalid request address \"%1\"").arg(addressForLog(options.uri())));
    }
    QNetworkRequest request(url);
    for (const auto &[name, value] : options.headers) {
        request.setRawHeader(name, value);
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_options.receiveTimeout.count() > 0) {
        request.setTransferTimeout(static_cast<int>(m_options.receiveTimeout.count()));
    }

    const QByteArray body = options.data.isNull() ? QByteArray() : options.data.toJson();
    // The manager owns its replies and deletes them when it goes, hence the guarded pointer.
    const QPointer<QNetworkReply> reply = m_network.sendCustomRequest(request, options.method, body);
    m_inFlight.insert(reply.data());
    QPointer<HttpClient> self(this);
    const auto releaseReply = qScopeGuard([reply, self, raw = reply.data()] {
        if (self) {
            self->m_inFlight.remove(raw);
        }
        if (reply) {
            reply->deleteLater();
        }
    });

    // The connect time-out ends once the request has gone out on an open connection.
    bool connectTimedOut = false;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    if (m_options.connectTimeout.count() > 0) {
        QObject::connect(&connectTimer, &QTimer::timeout, reply.data(), [&connectTimedOut, r = reply.data()] {
            connectTimedOut = true;
            r->abort();
        });
        QObject::connect(reply.data(), &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
        connectTimer.start(m_options.connectTimeout);
    }

    co_await reply.data();
    connectTimer.stop();
    if (!self || self->m_closing || !reply) {
        throw HttpException(HttpExceptionType::cancel, QStringLiteral("The HTTP client was closed"));
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (connectTimedOut) {
        throw HttpException(HttpExceptionType::connectionTimeout,
                            QStringLiteral("The connection took longer than %1 and was aborted")
                                .arg(millisText(m_options.connectTimeout)));
    }
    if (isTransportError(error) || !status.isValid()) {
        const bool timedOut =
            error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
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

    HttpResponse response;
    response.request = options;
    response.statusCode = statusCode;
    response.realUri = reply->url();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.data = decodeData(reply->readAll(), m_options.decodeJson ? response.contentType : QByteArray());
    runResponseInterceptors(response);
    co_return response;
}

void HttpClient::runRequestInterceptors(RequestOptions &options) {
    try {
        for (const auto &interceptor : m_interceptors) {
            interceptor->onRequest(options);
        }
    } catch (const HttpException &) {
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
        try {
            interceptor->onError(options, error);
        } catch (...) {
            // A stage that fails while reporting must not hide the original error.
        }
    }
}

} // namespace stelo

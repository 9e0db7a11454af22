#pragma once

// A small JSON-over-HTTP client: a base address, a connect and a receive time-out, and a chain
// of interceptors. Redirects are not followed and TLS certificates are always checked. Every
// failure, including one raised inside an interceptor, is thrown as an HttpException.

#include "utils/http/http_exception.h"
#include "utils/http/http_types.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>

#include <chrono>
#include <memory>
#include <vector>

namespace stelo {

struct HttpClientOptions {
    QString baseUrl;
    // Zero means no time-out.
    std::chrono::milliseconds connectTimeout{0};
    // Longest silence while waiting for the reply.
    std::chrono::milliseconds receiveTimeout{0};
    // False: a JSON reply stays text, for a caller that decodes a large body off the UI thread.
    bool decodeJson = true;
};

class HttpClient : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(HttpClientOptions options = {}, QObject *parent = nullptr);
    // Aborts the requests in flight so that their awaiters resume with a cancel error.
    ~HttpClient() override;

    const HttpClientOptions &options() const { return m_options; }
    void setOptions(HttpClientOptions options) { m_options = std::move(options); }
    void addInterceptor(std::unique_ptr<Interceptor> interceptor);

    // POSTs data as a JSON body to path under the base address and returns the reply once it
    // passed the interceptors. Throws HttpException.
    QCoro::Task<HttpResponse> post(QString path, OrderedJson data);
    // GETs path under the base address (or path itself, a full address, when there is no base
    // address). Throws HttpException.
    QCoro::Task<HttpResponse> get(QString path);

private:
    QCoro::Task<HttpResponse> request(RequestOptions options);
    QCoro::Task<HttpResponse> send(RequestOptions options);
    void runRequestInterceptors(RequestOptions &options);
    void runResponseInterceptors(HttpResponse &response);
    void reportError(const RequestOptions &options, const HttpException &error);

    HttpClientOptions m_options;
    QNetworkAccessManager m_network;
    std::vector<std::unique_ptr<Interceptor>> m_interceptors;
    QSet<QNetworkReply *> m_inFlight;
    bool m_closing = false;
};

} // namespace stelo

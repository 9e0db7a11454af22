#pragma once

// A small JSON-over-HTTP client: a base address, a connect and a receive time-out, and a chain
// of interceptors. Redirects are not followed and TLS certificates are always checked. Every
// failure, including one raised inside an interceptor, is thrown as an HttpException. JSON calls
// go through a bounded exchange of our own (a hostile server cannot fill the memory); downloads
// to a file stream through Qt's network access manager.

#include "utils/http/bounded_http_exchange.h"
#include "utils/http/http_exception.h"
#include "utils/http/http_types.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace stelo {

struct HttpClientOptions {
    // A JSON reply larger than this fails: the backend's replies are a few KiB, mod lists a few
    // hundred, and a hostile or broken server could otherwise fill the memory. Always above zero.
    static constexpr qint64 defaultMaxReplyBytes = qint64(8) << 20;

    QString baseUrl;
    // Zero means no time-out.
    std::chrono::milliseconds connectTimeout{0};
    // Longest silence while waiting for the reply.
    std::chrono::milliseconds receiveTimeout{0};
    // Longest time a JSON call may take in all, however steadily its reply trickles in; zero
    // means none. Downloads to a file have no such deadline.
    std::chrono::milliseconds deadline{std::chrono::seconds(60)};
    qint64 maxReplyBytes = defaultMaxReplyBytes;
    // False: a JSON reply stays text, for a caller that decodes a large body off the UI thread.
    bool decodeJson = true;
};

class HttpClient : public QObject {
    Q_OBJECT

public:
    // Throws std::invalid_argument for options without a reply size limit, as setOptions does.
    explicit HttpClient(HttpClientOptions options = {}, QObject *parent = nullptr);
    // Aborts the requests in flight so that their awaiters resume with a cancel error.
    ~HttpClient() override;

    const HttpClientOptions &options() const { return m_options; }
    void setOptions(HttpClientOptions options);
    void addInterceptor(std::unique_ptr<Interceptor> interceptor);
    // Awaited before every request and download goes out: they wait there (for the user's
    // consent, say) and leave once it completes. What it throws, the request throws.
    using Gate = std::function<QCoro::Task<>()>;
    void setGate(Gate gate);

    // POSTs data as a JSON body to path under the base address and returns the reply once it
    // passed the interceptors. Throws HttpException.
    QCoro::Task<HttpResponse> post(QString path, OrderedJson data);
    // GETs path under the base address (or path itself, a full address, when there is no base
    // address). Throws HttpException.
    QCoro::Task<HttpResponse> get(QString path);

    // GETs url (a whole address, not under the base address) and streams the body into
    // filePath, which is replaced only once the whole body has arrived; a failed download leaves
    // it as it was. Neither the size limit nor the deadline applies, only the time-outs. Returns
    // the number of bytes written. The interceptors are not involved. Throws HttpException.
    QCoro::Task<qint64> downloadToFile(QString url, QString filePath);

private:
    QCoro::Task<HttpResponse> request(RequestOptions options);
    // Passes the gate; throws a cancel error when the client closed meanwhile.
    QCoro::Task<> passGate();

    QCoro::Task<HttpResponse> send(RequestOptions options);
    QCoro::Task<HttpExchangeReply> exchange(HttpExchangeRequest request);
    QNetworkRequest makeRequest(const QString &address) const;
    // Takes each piece of a body as it arrives; false stops the transfer.
    using BodySink = std::function<bool(const QByteArray &piece)>;

    // Waits until reply has finished, handing its body to sink, and throws for any failure;
    // returns the status code of a successful reply.
    QCoro::Task<int> finish(QPointer<QNetworkReply> reply, BodySink sink);
    void runRequestInterceptors(RequestOptions &options);
    void runResponseInterceptors(HttpResponse &response);
    void reportError(const RequestOptions &options, const HttpException &error);

    HttpClientOptions m_options;
    QNetworkAccessManager m_network;
    std::vector<std::unique_ptr<Interceptor>> m_interceptors;
    Gate m_gate;
    QSet<QNetworkReply *> m_inFlight;
    QSet<BoundedHttpExchange *> m_exchanges;
    bool m_closing = false;
};

} // namespace stelo

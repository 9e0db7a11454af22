#pragma once

// What passes through the HTTP client's interceptor chain: the request's options on the way
// out, the reply on the way back.

#include "utils/http/http_exception.h"
#include "utils/json/ordered_json.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <variant>

namespace stelo {

struct RequestOptions {
    QByteArray method = "POST";
    QString baseUrl;
    QString path;
    // The request data; written as the JSON body.
    OrderedJson data;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The base address joined with the path by exactly one "/".
    QString uri() const;
};

// A reply's data: nothing, text that the server did not mark as JSON, or decoded JSON.
using ResponseData = std::variant<std::monostate, QString, QJsonValue>;

struct HttpResponse {
    RequestOptions request;
    int statusCode = 0;
    // The address the reply came from.
    QUrl realUri;
    QByteArray contentType;
    ResponseData data;
};

// One stage of the chain. Requests pass every stage in order, replies pass them in the same
// order; an exception thrown by a stage fails the request with an HttpException.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual void onRequest(RequestOptions &) {}
    virtual void onResponse(HttpResponse &) {}
    virtual void onError(const RequestOptions &, const HttpException &) {}
};

} // namespace stelo

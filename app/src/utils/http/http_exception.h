#pragma once

// The one exception type of the HTTP client: every failure of the transport and of the
// interceptor chain comes out as an HttpException, so callers can tell it from their own
// decoding errors.

#include "utils/log/stack_trace.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace stelo {

enum class HttpExceptionType {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancel,
    connectionError,
    unknown,
};

// "HttpExceptionType.receiveTimeout" and the like.
QString toText(HttpExceptionType type);

class HttpException : public std::runtime_error {
public:
    // Takes the stack trace of the place that raises it.
    HttpException(HttpExceptionType type, const QString &message, const QString &error = {},
                  std::optional<int> statusCode = std::nullopt);

    HttpExceptionType type() const { return m_type; }
    const QString &message() const { return m_message; }
    // The underlying error (the transport's own text), or "".
    const QString &error() const { return m_error; }
    const StackTrace &stackTrace() const { return m_stackTrace; }
    std::optional<int> statusCode() const { return m_statusCode; }

    // "HttpException [receiveTimeout]: <message>", then "Error: <error>" when there is one.
    QString toString() const;

private:
    HttpExceptionType m_type;
    QString m_message;
    QString m_error;
    StackTrace m_stackTrace;
    std::optional<int> m_statusCode;
};

} // namespace stelo

#pragma once

// The outcome of one backend call. A call never throws: it ends as a success carrying the
// endpoint's payload (which may be null) or as one of four failure kinds, and every result is
// exactly one of success or failure.

#include "utils/http/http_exception.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <type_traits>

namespace stelo {

enum class ApiResultKind { success, serverFailure, businessFailure, httpFailure, unknownFailure };

// Text of a payload in a result's text form; each payload type brings its own overload.
template <typename T> QString apiPayloadText(const QList<T> &items) {
    QStringList parts;
    for (const T &item : items) {
        parts << apiPayloadText(item);
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

template <typename T> QString apiPayloadText(const QMap<QString, T> &entries) {
    QStringList parts;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        parts << it.key() + QStringLiteral(": ") + apiPayloadText(it.value());
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

template <typename T> class ApiResult {
public:
    using Payload = T;

    static ApiResult success(std::optional<T> data) {
        ApiResult result(ApiResultKind::success);
        result.m_data = std::move(data);
        return result;
    }
    // The reply head's "ret" and "errorMsg".
    static ApiResult serverFailure(std::optional<qint64> errorCode, std::optional<QString> errorMessage) {
        ApiResult result(ApiResultKind::serverFailure);
        result.m_errorCode = errorCode;
        result.m_errorMessage = std::move(errorMessage);
        return result;
    }
    // The reply body's "ret", message field and payload.
    static ApiResult businessFailure(std::optional<qint64> errorCode, std::optional<QString> errorMessage,
                                     std::optional<T> data) {
        ApiResult result(ApiResultKind::businessFailure);
        result.m_errorCode = errorCode;
        result.m_errorMessage = std::move(errorMessage);
        result.m_data = std::move(data);
        return result;
    }
    static ApiResult httpFailure(const HttpException &exception) {
        ApiResult result(ApiResultKind::httpFailure);
        result.m_errorMessage = exception.message();
        result.m_exceptionType = exception.type();
        result.m_error = exception.error();
        result.m_stackTrace = exception.stackTrace();
        return result;
    }
    static ApiResult unknownFailure(QString error) {
        ApiResult result(ApiResultKind::unknownFailure);
        result.m_error = std::move(error);
        return result;
    }

    ApiResultKind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == ApiResultKind::success; }
    bool isFailure() const { return !isSuccess(); }
    bool isServerFailure() const { return m_kind == ApiResultKind::serverFailure; }
    bool isBusinessFailure() const { return m_kind == ApiResultKind::businessFailure; }
    bool isHttpFailure() const { return m_kind == ApiResultKind::httpFailure; }
    bool isUnknownFailure() const { return m_kind == ApiResultKind::unknownFailure; }

    // The payload of a success or a business failure.
    const std::optional<T> &data() const { return m_data; }
    std::optional<qint64> errorCode() const { return m_errorCode; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Of an HTTP failure: how the HTTP client classified it, its underlying error, its trace.
    HttpExceptionType exceptionType() const { return m_exceptionType; }
    // Of an HTTP failure the underlying error; of an unknown failure the caught error's text.
    const QString &error() const { return m_error; }
    const StackTrace &stackTrace() const { return m_stackTrace; }

    // The same kind with the same fields under another payload type.
    template <typename R> ApiResult<R> caseTo() const {
        static_assert(std::is_convertible_v<T, R>, "the payload must convert to the requested type");
        ApiResult<R> result(m_kind);
        if (m_data) {
            result.m_data = R(*m_data);
        }
        result.m_errorCode = m_errorCode;
        result.m_errorMessage = m_errorMessage;
        result.m_exceptionType = m_exceptionType;
        result.m_error = m_error;
        result.m_stackTrace = m_stackTrace;
        return result;
    }

    QString toString() const {
        switch (m_kind) {
        case ApiResultKind::success:
            return QStringLiteral("Success ") + (m_data ? apiPayloadText(*m_data) : QStringLiteral("null"));
        case ApiResultKind::serverFailure:
            return QStringLiteral("ServerFailure ") + codeAndMessage();
        case ApiResultKind::businessFailure:
            return QStringLiteral("BusinessFailure ") + codeAndMessage();
        case ApiResultKind::httpFailure:
            return QStringLiteral("HttpFailure ") + codeAndMessage() +
                   QStringLiteral(", exceptionType %1, error %2, stackTrace %3")
                       .arg(toText(m_exceptionType), m_error, m_stackTrace.toString());
        case ApiResultKind::unknownFailure:
            return QStringLiteral("UnknownFailure ") + m_error;
        }
        return {};
    }

private:
    template <typename> friend class ApiResult;

    explicit ApiResult(ApiResultKind kind)
        : m_kind(kind) {}

    QString codeAndMessage() const {
        return QStringLiteral("errorCode = %1, errorMessage = %2")
            .arg(m_errorCode ? QString::number(*m_errorCode) : QStringLiteral("null"),
                 m_errorMessage ? *m_errorMessage : QStringLiteral("null"));
    }

    ApiResultKind m_kind;
    std::optional<T> m_data;
    std::optional<qint64> m_errorCode;
    std::optional<QString> m_errorMessage;
    HttpExceptionType m_exceptionType = HttpExceptionType::unknown;
    QString m_error;
    StackTrace m_stackTrace;
};

} // namespace stelo

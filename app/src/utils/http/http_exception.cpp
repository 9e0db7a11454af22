/*
 * Turns each HttpExceptionType into its enumerator name for toText and toString. The constructor
 * stores the message, underlying error and status code, and takes a stack trace when the exception
 * is built.
 */
#include "utils/http/http_exception.h"

namespace stelo {
namespace {

// Each name matches its enumerator's spelling.
QString typeName(HttpExceptionType type) {
    switch (type) {
    case HttpExceptionType::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpExceptionType::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpExceptionType::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpExceptionType::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpExceptionType::badResponse:
        return QStringLiteral("badResponse");
    case HttpExceptionType::cancel:
        return QStringLiteral("cancel");
    case HttpExceptionType::connectionError:
        return QStringLiteral("connectionError");
    case HttpExceptionType::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only for a value outside the listed enumerators.
    return QStringLiteral("unknown");
}

} // namespace

QString toText(HttpExceptionType type) {
    return QStringLiteral("HttpExceptionType.") + typeName(type);
}

// The message also becomes what(), so code catching std::exception sees the same text.
HttpException::HttpException(HttpExceptionType type, const QString &message, const QString &error,
                             std::optional<int> statusCode)
    : std::runtime_error(message.toStdString())
    , m_type(type)
    , m_message(message)
    , m_error(error)
    , m_stackTrace(StackTrace::current())
    , m_statusCode(statusCode) {}

QString HttpException::toString() const {
    // Example: type badResponse, message "m" and error "e" give "HttpException [badResponse]: m"
    // followed by a line "Error: e".
    QString text = QStringLiteral("HttpException [%1]: %2").arg(typeName(m_type), m_message);
    if (!m_error.isEmpty()) {
        text += QStringLiteral("\nError: ") + m_error;
    }
    return text;
}

} // namespace stelo

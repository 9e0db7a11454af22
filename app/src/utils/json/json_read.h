#pragma once

// Strict readers for JSON that arrives from outside. Each takes one key of an object: an
// "optional" key may be absent or null, a "required" one must be present with the right type.
// A value of the wrong type, or a number that does not fit in 64 bits, is a JsonDecodeError
// and rejects the whole document.

#include "utils/log/stack_trace.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <stdexcept>

namespace stelo {

class JsonDecodeError : public std::runtime_error {
public:
    // Takes the stack trace of the place that raises it.
    explicit JsonDecodeError(const QString &message);

    const StackTrace &stackTrace() const { return m_stackTrace; }

private:
    StackTrace m_stackTrace;
};

namespace json {

// Any JSON number, truncated toward zero; outside the 64-bit range it is an error.
qint64 toInteger(const QJsonValue &value, const QString &key);

std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key);
qint64 requiredInteger(const QJsonObject &object, const QString &key);
std::optional<QString> optionalText(const QJsonObject &object, const QString &key);
QString requiredText(const QJsonObject &object, const QString &key);
bool requiredBool(const QJsonObject &object, const QString &key);
std::optional<bool> optionalBool(const QJsonObject &object, const QString &key);
std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key);
std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key);
QJsonArray requiredArray(const QJsonObject &object, const QString &key);

// A JSON value as it would print in a message: text unquoted, numbers as numbers.
QString valueText(const QJsonValue &value);
// The JSON type's name for messages ("text", "number", ...).
QString typeName(const QJsonValue &value);

} // namespace json
} // namespace stelo

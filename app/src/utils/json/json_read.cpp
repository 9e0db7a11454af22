/*
 * Implements the strict JSON key readers: each fetches one key, treats an undefined or null value
 * as absent, checks the type and throws JsonDecodeError naming the key, the expected type and the
 * type found. Integers go through toInteger, which keeps integral values exactly and range-checks
 * the rest. typeName and valueText supply the wording of those messages.
 */
#include "utils/json/json_read.h"

#include <QJsonDocument>

#include <cmath>

namespace stelo {

// The trace is taken when the error is built, so it shows the reader that threw, not the place
// that catches.
JsonDecodeError::JsonDecodeError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_stackTrace(StackTrace::current()) {}

namespace json {
namespace {

// Null counts as missing here, so a null required key gets the same error as an absent one.
QJsonValue present(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        throw JsonDecodeError(QStringLiteral("\"%1\" is required but missing").arg(key));
    }
    return value;
}

// Always throws, with a message such as "count" must be a number, got a text.
[[noreturn]] void wrongType(const QString &key, const char *expected, const QJsonValue &value) {
    throw JsonDecodeError(
        QStringLiteral("\"%1\" must be %2, got %3").arg(key, QLatin1String(expected), typeName(value)));
}

bool absent(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

} // namespace

QString typeName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        return QStringLiteral("nothing");
    }
    return QStringLiteral("nothing");
}

QString valueText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const QVariant variant = value.toVariant();
        // A LongLong variant prints exactly; any other number prints with 17 significant digits,
        // enough to read back the same double.
        return variant.typeId() == QMetaType::LongLong ? QString::number(variant.toLongLong())
                                                       : QString::number(value.toDouble(), 'g', 17);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // Both null and an undefined value print as null.
        return QStringLiteral("null");
    }
    return QStringLiteral("null");
}

qint64 toInteger(const QJsonValue &value, const QString &key) {
    if (!value.isDouble()) {
        wrongType(key, "a number", value);
    }
    // Integers that fit are kept exactly; everything else arrives as a double.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        return variant.toLongLong();
    }
    const double number = value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The accepted range is -2^63 up to but not including 2^63: -2^63 is a valid qint64, 2^63 is
    // one past the largest. NaN and infinities fail as well, and so does 1e19.
    if (!std::isfinite(number) || number >= limit || number < -limit) {
        throw JsonDecodeError(QStringLiteral("\"%1\" is out of range: %2").arg(key, valueText(value)));
    }
    // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<qint64>(std::trunc(number));
}

std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    // Absent or null gives nullopt; any other value must be a number, so a text throws rather than
    // reading as no value.
    return absent(value) ? std::nullopt : std::optional(toInteger(value, key));
}

qint64 requiredInteger(const QJsonObject &object, const QString &key) {
    return toInteger(present(object, key), key);
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (absent(value)) {
        return std::nullopt;
    }
    if (!value.isString()) {
        wrongType(key, "a text", value);
    }
    return value.toString();
}

QString requiredText(const QJsonObject &object, const QString &key) {
    const QJsonValue value = present(object, key);
    if (!value.isString()) {
        wrongType(key, "a text", value);
    }
    return value.toString();
}

bool requiredBool(const QJsonObject &object, const QString &key) {
    const QJsonValue value = present(object, key);
    if (!value.isBool()) {
        wrongType(key, "a boolean", value);
    }
    return value.toBool();
}

std::optional<bool> optionalBool(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    // requiredBool runs only once the value is known to be present, so it adds just the type
    // check.
    return absent(value) ? std::nullopt : std::optional(requiredBool(object, key));
}

std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (absent(value)) {
        return std::nullopt;
    }
    if (!value.isObject()) {
        wrongType(key, "an object", value);
    }
    // A present value of another type throws here; only absent or null gives nullopt.
    return value.toObject();
}

std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (absent(value)) {
        return std::nullopt;
    }
    if (!value.isArray()) {
        wrongType(key, "an array", value);
    }
    return value.toArray();
}

QJsonArray requiredArray(const QJsonObject &object, const QString &key) {
    const QJsonValue value = present(object, key);
    if (!value.isArray()) {
        wrongType(key, "an array", value);
    }
    return value.toArray();
}

} // namespace json
} // namespace stelo

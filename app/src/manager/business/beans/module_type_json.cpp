/*
 * Decodes wire integers into ModuleType through moduleTypeFromWire, after checking that the JSON
 * number is finite, whole and at most a million in size. The strict decoder lists the supported
 * wire values in its error.
 */
#include "manager/business/beans/module_type_json.h"

#include "utils/json/json_read.h"

#include <QStringList>

#include <cmath>

namespace stelo {
namespace {

// The wire values in allModuleTypes order, joined by commas, for error text.
QString supportedValues() {
    QStringList values;
    for (ModuleType type : allModuleTypes()) {
        values << QString::number(wireValue(type));
    }
    return values.join(QStringLiteral(", "));
}

std::optional<ModuleType> match(const QJsonValue &value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // Example: 3.0 passes, 3.5 fails the trunc check, and 2e6 fails the size check, all before the
    // cast to qint64.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 1e6) {
        return std::nullopt;
    }
    return moduleTypeFromWire(static_cast<qint64>(number));
}

} // namespace

std::optional<ModuleType> enumDecodeNullable(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return match(value);
}

ModuleType enumDecode(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined()) {
        throw JsonDecodeError(QStringLiteral("A value must be provided. Supported values: ") +
                              supportedValues());
    }
    if (const std::optional<ModuleType> type = match(value)) {
        return *type;
    }
    throw JsonDecodeError(
        QStringLiteral("`%1` is not one of the supported values: ").arg(json::valueText(value)) +
        supportedValues());
}

QString apiPayloadText(ModuleType type) {
    return toText(type);
}

} // namespace stelo

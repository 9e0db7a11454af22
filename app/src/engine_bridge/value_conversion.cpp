/*
 * Converts between engine values and QVariant in both directions, recursing into lists and maps.
 * toQVariant switches on the engine value's alternative index. toEncodable switches on the
 * QVariant's type id and then checks its exact QList metatype. Integers that fit in int32 are sent
 * as int32.
 */
#include "engine_bridge/value_conversion.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <limits>

namespace stelo {
namespace {

// Element types differ in name only where int64_t is long and qint64 is long long.
template <typename QtElement, typename Element> QVariant toList(const std::vector<Element> &values) {
    // Copying element by element also bridges int64_t and qint64 where they are distinct types.
    return QVariant::fromValue(QList<QtElement>(values.begin(), values.end()));
}

template <typename QtElement, typename Element> engine::EncodableValue fromList(const QVariant &value) {
    const auto list = value.value<QList<QtElement>>();
    return std::vector<Element>(list.begin(), list.end());
}

// For example, 5 becomes int32 5, while 3000000000 exceeds the int32 maximum of 2147483647 and
// becomes int64.
engine::EncodableValue fromInteger(qlonglong number) {
    if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
        return static_cast<int32_t>(number);
    }
    return static_cast<int64_t>(number);
}

template <typename Map> engine::EncodableValue fromMap(const Map &map) {
    engine::EncodableMap entries;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Key order follows the Qt map: sorted for a QVariantMap, unspecified for a QVariantHash.
        entries.emplace_back(it.key().toStdString(), toEncodable(it.value()));
    }
    return entries;
}

} // namespace

QVariant toQVariant(const engine::EncodableValue &value) {
    // The case numbers follow the order of EncodableValue's alternatives, as each getIf shows, so
    // they must change if that order does.
    switch (value.index()) {
    case 0:
        return {};
    case 1:
        return *value.getIf<bool>();
    case 2:
        return *value.getIf<int32_t>();
    case 3:
        return static_cast<qlonglong>(*value.getIf<int64_t>());
    case 4:
        return *value.getIf<double>();
    case 5:
        return QString::fromStdString(*value.getIf<std::string>());
    case 6: {
        const auto &bytes = *value.getIf<std::vector<uint8_t>>();
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    case 7:
        return toList<int>(*value.getIf<std::vector<int32_t>>());
    case 8:
        return toList<qint64>(*value.getIf<std::vector<int64_t>>());
    case 9:
        return toList<double>(*value.getIf<std::vector<double>>());
    case 10: {
        QVariantList list;
        for (const auto &item : *value.getIf<engine::EncodableList>()) {
            list.append(toQVariant(item));
        }
        return list;
    }
    case 11: {
        QVariantMap map;
        for (const auto &[key, item] : *value.getIf<engine::EncodableMap>()) {
            // Non-text keys become the text of their QVariant, and keys that give the same text
            // keep only the last item inserted.
            map.insert(toQVariant(key).toString(), toQVariant(item));
        }
        return map;
    }
    case 12:
        return toList<float>(*value.getIf<std::vector<float>>());
    }
    // Any other index gives an invalid QVariant, the same as null.
    return {};
}

engine::EncodableValue toEncodable(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Each of these kinds fits in qlonglong, so all of them share the int32-or-int64 choice.
        return fromInteger(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // Unsigned values above the qlonglong maximum, such as 2^63, cannot be int64 and are sent
        // as double, which may round them.
        if (number > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max())) {
            return static_cast<double>(number);
        }
        return fromInteger(static_cast<qlonglong>(number));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        engine::EncodableList list;
        for (const QVariant &item : value.toList()) {
            list.push_back(toEncodable(item));
        }
        return list;
    }
    case QMetaType::QVariantMap:
        return fromMap(value.toMap());
    case QMetaType::QVariantHash:
        return fromMap(value.toHash());
    default:
        break;
    }
    // These number lists have no case in the switch above, so they are matched here by exact
    // metatype; any other kind falls through to null.
    if (value.metaType() == QMetaType::fromType<QList<int>>()) {
        return fromList<int, int32_t>(value);
    }
    if (value.metaType() == QMetaType::fromType<QList<qint64>>()) {
        return fromList<qint64, int64_t>(value);
    }
    if (value.metaType() == QMetaType::fromType<QList<double>>()) {
        return fromList<double, double>(value);
    }
    if (value.metaType() == QMetaType::fromType<QList<float>>()) {
        return fromList<float, float>(value);
    }
    return {};
}

} // namespace stelo

#pragma once

// How each kind of record field maps onto a column, by the rules all collections share:
// - an absent long is written as the smallest 64-bit value, an absent enumeration as the
//   smallest 32-bit value, an absent bool or string as null;
// - reading, a null required string gives "", a null required long the smallest 64-bit value,
//   an optional long holding null or the smallest value is absent, an optional enumeration
//   holding null, the smallest 32-bit value or a number of no value is absent.

#include <QString>
#include <QVariant>

#include <functional>
#include <limits>
#include <optional>

namespace stelo {

template <typename Record> struct RecordColumn {
    QString name;
    std::function<QVariant(const Record &)> write;
    std::function<void(Record &, const QVariant &)> read;
};

namespace column_value {

inline constexpr qint64 kAbsentLong = std::numeric_limits<qint64>::min();
inline constexpr qint32 kAbsentInt = std::numeric_limits<qint32>::min();

// A present string is stored as text even when empty: Qt would bind a null QString as NULL.
inline QVariant text(const QString &value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

} // namespace column_value

template <typename Record> RecordColumn<Record> requiredString(QString name, QString Record::*member) {
    return {std::move(name), [member](const Record &r) { return column_value::text(r.*member); },
            [member](Record &r, const QVariant &v) {
                r.*member = v.isNull() ? QString() : v.toString();
            }};
}

template <typename Record>
RecordColumn<Record> optionalString(QString name, std::optional<QString> Record::*member) {
    return {std::move(name),
            [member](const Record &r) {
                const auto &value = r.*member;
                return value ? column_value::text(*value) : QVariant();
            },
            [member](Record &r, const QVariant &v) {
                r.*member = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
            }};
}

template <typename Record> RecordColumn<Record> requiredLong(QString name, qint64 Record::*member) {
    return {std::move(name), [member](const Record &r) { return QVariant(r.*member); },
            [member](Record &r, const QVariant &v) {
                r.*member = v.isNull() ? column_value::kAbsentLong : v.toLongLong();
            }};
}

template <typename Record>
RecordColumn<Record> optionalLong(QString name, std::optional<qint64> Record::*member) {
    return {std::move(name),
            [member](const Record &r) { return QVariant((r.*member).value_or(column_value::kAbsentLong)); },
            [member](Record &r, const QVariant &v) {
                const qint64 value = v.isNull() ? column_value::kAbsentLong : v.toLongLong();
                r.*member = value == column_value::kAbsentLong ? std::nullopt : std::optional<qint64>(value);
            }};
}

template <typename Record>
RecordColumn<Record> optionalBool(QString name, std::optional<bool> Record::*member) {
    return {std::move(name),
            [member](const Record &r) {
                const auto &value = r.*member;
                return value ? QVariant(*value) : QVariant();
            },
            [member](Record &r, const QVariant &v) {
                r.*member = v.isNull() ? std::nullopt : std::optional<bool>(v.toLongLong() != 0);
            }};
}

// An enumeration stored by ordinal; fromOrdinal gives absent for a number of no value.
template <typename Record, typename Enum>
RecordColumn<Record> optionalEnum(QString name, std::optional<Enum> Record::*member,
                                  std::optional<Enum> (*fromOrdinal)(qint64)) {
    return {std::move(name),
            [member](const Record &r) {
                const auto &value = r.*member;
                return QVariant(value ? static_cast<qint32>(*value) : column_value::kAbsentInt);
            },
            [member, fromOrdinal](Record &r, const QVariant &v) {
                r.*member = v.isNull() ? std::nullopt : fromOrdinal(v.toLongLong());
            }};
}

} // namespace stelo

#pragma once

// A JSON value whose objects keep their members in insertion order. The backend's request
// envelope is compared byte for byte (its head lists thirteen keys in a fixed order), and
// QJsonObject sorts its keys, so requests are built and written with this type instead.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

namespace stelo {

class OrderedJson {
public:
    using Array = std::vector<OrderedJson>;
    using Member = std::pair<QString, OrderedJson>;
    using Object = std::vector<Member>;

    OrderedJson() = default;
    OrderedJson(std::nullptr_t) {}
    OrderedJson(bool value)
        : m_value(value) {}
    OrderedJson(int value)
        : m_value(static_cast<qint64>(value)) {}
    OrderedJson(qint64 value)
        : m_value(value) {}
    OrderedJson(const QString &value)
        : m_value(value) {}
    OrderedJson(const char *value)
        : m_value(QString::fromUtf8(value)) {}
    OrderedJson(Array value)
        : m_value(std::move(value)) {}
    OrderedJson(Object value)
        : m_value(std::move(value)) {}

    // A number that always shows a fraction part ("0.0", "0.25"), so a reader that tells
    // integers from fractions reads it back as a fraction.
    static OrderedJson fraction(double value);

    // An object with the members in the order given.
    static OrderedJson object(std::initializer_list<Member> members) { return OrderedJson(Object(members)); }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isObject() const { return std::holds_alternative<Object>(m_value); }
    const Object &members() const { return std::get<Object>(m_value); }

    // Compact JSON text, UTF-8: no blanks, members in order, only the characters JSON requires
    // escaped (and unpaired surrogates, which UTF-8 cannot carry).
    QByteArray toJson() const;
    QString toText() const { return QString::fromUtf8(toJson()); }

private:
    void write(QByteArray &out) const;

    std::variant<std::monostate, bool, qint64, double, QString, Array, Object> m_value;
};

} // namespace stelo

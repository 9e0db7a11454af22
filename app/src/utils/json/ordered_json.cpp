/*
 * Serializes OrderedJson to compact UTF-8 text through a recursive write that appends to one
 * buffer: scalars directly, arrays and objects with commas between elements, and object members in
 * their stored order. Strings get JSON escapes only where required, and doubles the shortest form
 * that reads back the same value.
 */
#include "utils/json/ordered_json.h"

#include <charconv>
#include <cmath>

namespace stelo {
namespace {

void appendHexEscape(QByteArray &out, char16_t unit) {
    static const char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += digits[(unit >> shift) & 0xF];
    }
}

void writeString(QByteArray &out, const QString &text) {
    out += '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        switch (unit) {
        case u'"':
            out += "\\\"";
            continue;
        case u'\\':
            out += "\\\\";
            continue;
        case u'\b':
            out += "\\b";
            continue;
        case u'\f':
            out += "\\f";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (unit < 0x20) {
            appendHexEscape(out, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size &&
                   QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            // A high surrogate followed by a low one is encoded together as one four-byte UTF-8
            // sequence, and the index skips the low half.
            out += QStringView(text).mid(i, 2).toUtf8();
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // A lone surrogate has no UTF-8 form, so it is escaped as its code unit.
            appendHexEscape(out, unit);
        } else {
            out += QStringView(text).mid(i, 1).toUtf8();
        }
    }
    out += '"';
}

// The shortest text that reads back as the same value, with ".0" added to whole numbers; JSON
// has no form for infinities and NaN, so they are written as null.
void writeFraction(QByteArray &out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    // std::to_chars with no precision writes the shortest text that reads back as the same double.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const QByteArray text(buffer, end - buffer);
    out += text;
    // 1.0 comes out as "1" and gets ".0"; "0.25" and "1e+20" already mark a fraction and stay as
    // they are.
    if (!text.contains('.') && !text.contains('e')) {
        out += ".0";
    }
}

} // namespace

OrderedJson OrderedJson::fraction(double value) {
    OrderedJson json;
    json.m_value = value;
    return json;
}

QByteArray OrderedJson::toJson() const {
    QByteArray out;
    write(out);
    return out;
}

void OrderedJson::write(QByteArray &out) const {
    if (std::holds_alternative<std::monostate>(m_value)) {
        out += "null";
    } else if (const bool *flag = std::get_if<bool>(&m_value)) {
        out += *flag ? "true" : "false";
    } else if (const qint64 *number = std::get_if<qint64>(&m_value)) {
        // Integers print with no fraction part, which tells them apart from values made by
        // fraction().
        out += QByteArray::number(*number);
    } else if (const double *fraction = std::get_if<double>(&m_value)) {
        writeFraction(out, *fraction);
    } else if (const QString *text = std::get_if<QString>(&m_value)) {
        writeString(out, *text);
    } else if (const Array *items = std::get_if<Array>(&m_value)) {
        out += '[';
        for (std::size_t i = 0; i < items->size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            (*items)[i].write(out);
        }
        out += ']';
    } else {
        // Object is the only alternative left, so std::get cannot throw here.
        const Object &object = std::get<Object>(m_value);
        out += '{';
        for (std::size_t i = 0; i < object.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            writeString(out, object[i].first);
            out += ':';
            object[i].second.write(out);
        }
        out += '}';
    }
}

} // namespace stelo

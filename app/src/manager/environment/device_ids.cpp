/*
 * Formats the device identities for logs and strips white space from the names used in them.
 */
#include "manager/environment/device_ids.h"

namespace stelo {
namespace {

// Turns an absent field into the text "null", not an empty string.
QString orNull(const std::optional<QString> &text) {
    return text ? *text : QStringLiteral("null");
}

} // namespace

QString DeviceIds::toString() const {
    return QStringLiteral("Monitor:%1, MCU:%2, MainBoard:%3")
        .arg(orNull(monitor), orNull(mcu), orNull(mainBoard));
}

// Uses QChar::isSpace, so tabs and line breaks are removed as well as spaces.
QString withoutWhiteSpace(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) {
            result += c;
        }
    }
    return result;
}

} // namespace stelo

/*
 * Parses the Vortia game list strictly. The helpers throw runtime_error at the first key of the
 * wrong type, and listFromJson adds the index of a failing entry to the message. Only fromJson
 * catches, turning the message into *error and returning an empty optional.
 */
#include "manager/local_apps/scanner/vortia_game_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace stelo {
namespace {

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

// The type must match exactly: an absent key, a null, or "true" given as text for a boolean all
// fail, and the message names the key.
QJsonValue required(const QJsonObject &object, const QString &key, QJsonValue::Type type, const char *what) {
    const QJsonValue value = object.value(key);
    if (value.type() != type) {
        fail(QStringLiteral("\"%1\" is missing or not %2").arg(key, QLatin1String(what)));
    }
    return value;
}

// An empty string passes; only its type is checked.
QString text(const QJsonObject &object, const QString &key) {
    return required(object, key, QJsonValue::String, "text").toString();
}

VortiaGameListItem itemFromJson(const QJsonValue &value) {
    if (!value.isObject()) {
        fail(QStringLiteral("an entry that is not an object"));
    }
    const QJsonObject object = value.toObject();
    VortiaGameListItem item;
    // All eight keys are required and are read in this order; the first bad one ends the entry.
    item.regInstall = text(object, QStringLiteral("reg_install"));
    item.regSetup = text(object, QStringLiteral("reg_setup"));
    item.regLocation = text(object, QStringLiteral("reg_location"));
    item.fileSignatures = text(object, QStringLiteral("file_signatures"));
    item.zarnName = text(object, QStringLiteral("zarn_name"));
    item.gameId = text(object, QStringLiteral("game_id"));
    item.regUninstall = text(object, QStringLiteral("reg_uninstall"));
    item.useSignatures =
        required(object, QStringLiteral("use_signatures"), QJsonValue::Bool, "true or false").toBool();
    return item;
}

VortiaGameList listFromJson(const QByteArray &document) {
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    if (!json.isObject()) {
        fail(QStringLiteral("not a JSON object (%1 at offset %2)")
                 .arg(parseError.errorString())
                 .arg(parseError.offset));
    }
    const QJsonObject object = json.object();
    VortiaGameList list;
    // QJsonValue holds every number as a double, and the cast truncates, so 3.9 becomes 3.
    list.dataVersion =
        qint64(required(object, QStringLiteral("data_version"), QJsonValue::Double, "a number").toDouble());
    list.updateTime = text(object, QStringLiteral("update_time"));
    const QJsonValue data = object.value(QStringLiteral("data"));
    // An absent or null "data" leaves data unset, unlike "[]", which gives an engaged empty list.
    if (data.isUndefined() || data.isNull()) {
        return list;
    }
    if (!data.isArray()) {
        fail(QStringLiteral("\"data\" is not a list"));
    }
    const QJsonArray entries = data.toArray();
    QList<VortiaGameListItem> items;
    items.reserve(entries.size());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        try {
            items.append(itemFromJson(entries.at(index)));
        } catch (const std::exception &error) {
            fail(QStringLiteral("entry %1: %2").arg(index).arg(QString::fromUtf8(error.what())));
        }
    }
    list.data = std::move(items);
    return list;
}

} // namespace

// error is written only on failure, and must then be non-null.
std::optional<VortiaGameList> VortiaGameList::fromJson(const QByteArray &document, QString *error) {
    try {
        return listFromJson(document);
    } catch (const std::exception &failure) {
        *error = QString::fromUtf8(failure.what());
        return std::nullopt;
    }
}

} // namespace stelo

/*
 * Request and reply types for the artwork lookup. The reply exposes its data map through payload()
 * and its msg through message(), the same pair of accessors that the other reply types provide.
 */
#pragma once

// "/cm/View/GetCustomAppInfoById": artwork for installed games, keyed by "<platform>|<appId>".

#include "utils/json/ordered_json.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace stelo {

struct GetCustomAppInfoByIdReq {
    QStringList ids;
    QString platform = QStringLiteral("3d");

    OrderedJson toJson() const;
};

struct CustomAppInfo {
    std::optional<QString> tileUrl;
    std::optional<QString> backgroundUrl;
    std::optional<QString> coverUrl;

    OrderedJson toJson() const;
    static CustomAppInfo fromJson(const QJsonObject &json);
};

QString apiPayloadText(const CustomAppInfo &info);

struct GetCustomAppInfoByIdResp {
    using Payload = QMap<QString, CustomAppInfo>;

    std::optional<qint64> ret;
    std::optional<QString> msg;
    std::optional<QMap<QString, CustomAppInfo>> data;

    // A copy of the optional map, null when the reply carried no data.
    std::optional<Payload> payload() const { return data; }
    std::optional<QString> message() const { return msg; }

    OrderedJson toJson() const;
    static GetCustomAppInfoByIdResp fromJson(const QJsonObject &json);
};

} // namespace stelo

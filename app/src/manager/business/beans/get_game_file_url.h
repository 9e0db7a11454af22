#pragma once

// "/3dq/pocket3d/GetGameFileUrl": the address of this device's mod list, and the display the
// backend chose it for.

#include "manager/business/beans/bind_info.h"
#include "utils/json/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace stelo {

struct GetGameFileUrlReq {
    DeviceBindInfo deviceBindInfo;
    QList<MonitorBindInfo> monitorBindInfo;
    // True exactly in a beta build.
    bool isTest = false;

    OrderedJson toJson() const;
};

struct GetGameFileUrlData {
    QString url;
    std::optional<MonitorBindInfo> monitorBindInfo;

    OrderedJson toJson() const;
    static GetGameFileUrlData fromJson(const QJsonObject &json);
};

QString apiPayloadText(const GetGameFileUrlData &data);

struct GetGameFileUrlResp {
    using Payload = GetGameFileUrlData;

    std::optional<GetGameFileUrlData> gameFileUrlInfo;
    std::optional<QString> errMsg;
    std::optional<qint64> ret;

    std::optional<Payload> payload() const { return gameFileUrlInfo; }
    std::optional<QString> message() const { return errMsg; }

    OrderedJson toJson() const;
    static GetGameFileUrlResp fromJson(const QJsonObject &json);
};

} // namespace stelo

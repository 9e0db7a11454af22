#pragma once

// "/3dq/pocket3d/QueryOTA": the newest versions on offer for the given modules.

#include "utils/json/ordered_json.h"
#include "utils/struct/module_type.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace stelo {

struct QueryOTAInfo {
    ModuleType moduleType = ModuleType::unknown;
    // The installed version, "0" when none is known.
    QString version;

    OrderedJson toJson() const;
};

struct QueryOTARequest {
    QList<QueryOTAInfo> otaQueryInfos;

    OrderedJson toJson() const;
};

// One update on offer. Also what a stored update item keeps, through the same writer.
struct OTAInfo {
    // Null when the backend names a module this application does not know.
    std::optional<ModuleType> moduleType;
    QString version;
    QString url;
    QString md5;
    qint64 size = 0;
    bool isForce = false;
    QString fileName;

    OrderedJson toJson() const;
    static OTAInfo fromJson(const QJsonObject &json);
};

QString apiPayloadText(const OTAInfo &info);

struct QueryOTAResponse {
    using Payload = QList<OTAInfo>;

    std::optional<qint64> ret;
    std::optional<QString> errMsg;
    std::optional<QList<OTAInfo>> otaInfos;

    std::optional<Payload> payload() const { return otaInfos; }
    std::optional<QString> message() const { return errMsg; }

    OrderedJson toJson() const;
    static QueryOTAResponse fromJson(const QJsonObject &json);
};

} // namespace stelo

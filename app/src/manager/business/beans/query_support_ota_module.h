#pragma once

// "/3dq/pocket3d/QuerySupportOtaModule": which modules this PC and its displays may update.

#include "manager/business/beans/bind_info.h"
#include "manager/business/beans/module_type_json.h"
#include "utils/json/ordered_json.h"
#include "utils/struct/module_type.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace stelo {

struct QuerySupportOtaModuleReq {
    DeviceBindInfo deviceBindInfo;
    QList<MonitorBindInfo> monitorBindInfo;

    OrderedJson toJson() const;
};

struct QuerySupportOtaModuleResp {
    using Payload = QList<ModuleType>;

    // Every element is decoded strictly: one unknown module rejects the reply.
    std::optional<QList<ModuleType>> moduleList;
    std::optional<QString> errMsg;
    std::optional<qint64> ret;

    std::optional<Payload> payload() const { return moduleList; }
    std::optional<QString> message() const { return errMsg; }

    OrderedJson toJson() const;
    static QuerySupportOtaModuleResp fromJson(const QJsonObject &json);
};

} // namespace stelo

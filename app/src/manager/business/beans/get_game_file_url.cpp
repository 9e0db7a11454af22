/*
 * Encodes the mod-list address request as the device identity, the list of displays and the beta
 * flag. Decodes the reply, in which game_file_url_info may be missing and so may the display
 * chosen inside it, but url is required.
 */
#include "manager/business/beans/get_game_file_url.h"

#include "manager/business/beans/bean_json.h"

namespace stelo {

OrderedJson GetGameFileUrlReq::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("device_bind_info"), deviceBindInfo.toJson()},
        {QStringLiteral("monitor_bind_info"), beanjson::writeList(monitorBindInfo)},
        {QStringLiteral("is_test"), isTest},
    });
}

OrderedJson GetGameFileUrlData::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("url"), url},
        {QStringLiteral("monitor_bind_info"), monitorBindInfo ? monitorBindInfo->toJson() : OrderedJson()},
    });
}

GetGameFileUrlData GetGameFileUrlData::fromJson(const QJsonObject &json) {
    GetGameFileUrlData data;
    // A present info object without a url text fails the whole decode, unlike the optional fields
    // around it.
    data.url = json::requiredText(json, QStringLiteral("url"));
    if (const auto monitor = json::optionalObject(json, QStringLiteral("monitor_bind_info"))) {
        data.monitorBindInfo = MonitorBindInfo::fromJson(*monitor);
    }
    return data;
}

QString apiPayloadText(const GetGameFileUrlData &data) {
    return data.toJson().toText();
}

OrderedJson GetGameFileUrlResp::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("game_file_url_info"), gameFileUrlInfo ? gameFileUrlInfo->toJson() : OrderedJson()},
        {QStringLiteral("err_msg"), beanjson::nullable(errMsg)},
        {QStringLiteral("ret"), beanjson::nullable(ret)},
    });
}

GetGameFileUrlResp GetGameFileUrlResp::fromJson(const QJsonObject &json) {
    GetGameFileUrlResp response;
    // An absent info object leaves gameFileUrlInfo empty, so payload() gives null.
    if (const auto info = json::optionalObject(json, QStringLiteral("game_file_url_info"))) {
        response.gameFileUrlInfo = GetGameFileUrlData::fromJson(*info);
    }
    response.errMsg = json::optionalText(json, QStringLiteral("err_msg"));
    response.ret = json::optionalInteger(json, QStringLiteral("ret"));
    return response;
}

} // namespace stelo

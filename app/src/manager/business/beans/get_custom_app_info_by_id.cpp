/*
 * Encodes the artwork request as a list of ids plus a platform, and decodes the reply, whose data
 * object maps each id to up to three artwork URLs. Every artwork field is optional both when read
 * and when written. Any value inside data that is not an object fails the whole decode.
 */
#include "manager/business/beans/get_custom_app_info_by_id.h"

#include "manager/business/beans/bean_json.h"

namespace stelo {

OrderedJson GetCustomAppInfoByIdReq::toJson() const {
    OrderedJson::Array idItems;
    // Ids go out in list order, and duplicates are sent as given.
    for (const QString &id : ids) {
        idItems.emplace_back(id);
    }
    return OrderedJson::object({
        {QStringLiteral("ids"), OrderedJson(std::move(idItems))},
        {QStringLiteral("platform"), platform},
    });
}

OrderedJson CustomAppInfo::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("tileUrl"), beanjson::nullable(tileUrl)},
        {QStringLiteral("backgroundUrl"), beanjson::nullable(backgroundUrl)},
        {QStringLiteral("coverUrl"), beanjson::nullable(coverUrl)},
    });
}

CustomAppInfo CustomAppInfo::fromJson(const QJsonObject &json) {
    return {json::optionalText(json, QStringLiteral("tileUrl")),
            json::optionalText(json, QStringLiteral("backgroundUrl")),
            json::optionalText(json, QStringLiteral("coverUrl"))};
}

QString apiPayloadText(const CustomAppInfo &info) {
    return info.toJson().toText();
}

OrderedJson GetCustomAppInfoByIdResp::toJson() const {
    // Stays a default value when the reply had no data, so the written form tells absent data
    // apart from an empty map.
    OrderedJson entries;
    if (data) {
        OrderedJson::Object members;
        for (auto it = data->cbegin(); it != data->cend(); ++it) {
            members.emplace_back(it.key(), it.value().toJson());
        }
        entries = OrderedJson(std::move(members));
    }
    return OrderedJson::object({
        {QStringLiteral("ret"), beanjson::nullable(ret)},
        {QStringLiteral("msg"), beanjson::nullable(msg)},
        {QStringLiteral("data"), entries},
    });
}

GetCustomAppInfoByIdResp GetCustomAppInfoByIdResp::fromJson(const QJsonObject &json) {
    GetCustomAppInfoByIdResp response;
    response.ret = json::optionalInteger(json, QStringLiteral("ret"));
    response.msg = json::optionalText(json, QStringLiteral("msg"));
    if (const auto entries = json::optionalObject(json, QStringLiteral("data"))) {
        QMap<QString, CustomAppInfo> infos;
        // QJsonObject iterates in key order and QMap keeps its keys sorted, so entries come back
        // sorted by key, not in the order they arrived.
        for (auto it = entries->constBegin(); it != entries->constEnd(); ++it) {
            if (!it.value().isObject()) {
                throw JsonDecodeError(QStringLiteral("values of \"data\" must be objects, got %1")
                                          .arg(json::typeName(it.value())));
            }
            infos.insert(it.key(), CustomAppInfo::fromJson(it.value().toObject()));
        }
        response.data = std::move(infos);
    }
    return response;
}

} // namespace stelo

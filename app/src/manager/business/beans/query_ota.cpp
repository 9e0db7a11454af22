/*
 * Encodes the update query as a list of module and installed-version pairs, and decodes the
 * offers. An offer's module type is read leniently, so an unknown wire integer leaves it null
 * instead of failing. Every other field of an offer is required, so while the offer list itself is
 * optional, one malformed offer fails the whole reply.
 */
#include "manager/business/beans/query_ota.h"

#include "manager/business/beans/bean_json.h"
#include "manager/business/beans/module_type_json.h"
#include "utils/json/json_read.h"

namespace stelo {

OrderedJson QueryOTAInfo::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("module_type"), wireValue(moduleType)},
        {QStringLiteral("version"), version},
    });
}

OrderedJson QueryOTARequest::toJson() const {
    return OrderedJson::object({{QStringLiteral("ota_query_infos"), beanjson::writeList(otaQueryInfos)}});
}

OrderedJson OTAInfo::toJson() const {
    // A null module type is written as a default JSON value, so a stored offer with an unknown
    // module keeps that gap.
    return OrderedJson::object({
        {QStringLiteral("module_type"), moduleType ? OrderedJson(wireValue(*moduleType)) : OrderedJson()},
        {QStringLiteral("version"), version},
        {QStringLiteral("url"), url},
        {QStringLiteral("md5"), md5},
        {QStringLiteral("size"), size},
        {QStringLiteral("is_force"), isForce},
        {QStringLiteral("file_name"), fileName},
    });
}

OTAInfo OTAInfo::fromJson(const QJsonObject &json) {
    OTAInfo info;
    // QJsonObject::value gives undefined for an absent key, and enumDecodeNullable treats that
    // like null.
    info.moduleType = enumDecodeNullable(json.value(QStringLiteral("module_type")));
    info.version = json::requiredText(json, QStringLiteral("version"));
    info.url = json::requiredText(json, QStringLiteral("url"));
    info.md5 = json::requiredText(json, QStringLiteral("md5"));
    info.size = json::requiredInteger(json, QStringLiteral("size"));
    info.isForce = json::requiredBool(json, QStringLiteral("is_force"));
    info.fileName = json::requiredText(json, QStringLiteral("file_name"));
    return info;
}

QString apiPayloadText(const OTAInfo &info) {
    return info.toJson().toText();
}

OrderedJson QueryOTAResponse::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("ret"), beanjson::nullable(ret)},
        {QStringLiteral("err_msg"), beanjson::nullable(errMsg)},
        {QStringLiteral("ota_infos"), otaInfos ? beanjson::writeList(*otaInfos) : OrderedJson()},
    });
}

QueryOTAResponse QueryOTAResponse::fromJson(const QJsonObject &json) {
    QueryOTAResponse response;
    response.ret = json::optionalInteger(json, QStringLiteral("ret"));
    response.errMsg = json::optionalText(json, QStringLiteral("err_msg"));
    // readObjects rejects the list at its first element that is not an object.
    if (const auto infos = json::optionalArray(json, QStringLiteral("ota_infos"))) {
        response.otaInfos = beanjson::readObjects<OTAInfo>(*infos, QStringLiteral("ota_infos"));
    }
    return response;
}

} // namespace stelo

/*
 * Decodes and re-encodes the reply head; the body is decoded separately by the CommonResponse
 * template.
 */
#include "manager/business/common_response.h"

namespace stelo {

CommonResponseHead CommonResponseHead::fromJson(const QJsonObject &json) {
    CommonResponseHead head;
    // A missing or null ret reads as 0, which toResult treats as no server failure.
    head.ret = json::optionalInteger(json, QStringLiteral("ret")).value_or(0);
    // Text fields fall back to an empty string, numeric ones to 0.
    head.errorMsg = json::optionalText(json, QStringLiteral("errorMsg")).value_or(QString());
    head.version = json::optionalText(json, QStringLiteral("version")).value_or(QString());
    head.cmd = json::optionalText(json, QStringLiteral("cmd")).value_or(QString());
    head.timeStamp = json::optionalInteger(json, QStringLiteral("timeStamp")).value_or(0);
    head.seq = json::optionalInteger(json, QStringLiteral("seq")).value_or(0);
    head.traceId = json::optionalText(json, QStringLiteral("traceId")).value_or(QString());
    return head;
}

OrderedJson CommonResponseHead::toJson() const {
    // Writes all seven keys, in the order fromJson reads them, with defaults in place of any that
    // were missing.
    return OrderedJson::object({
        {QStringLiteral("ret"), ret},
        {QStringLiteral("errorMsg"), errorMsg},
        {QStringLiteral("version"), version},
        {QStringLiteral("cmd"), cmd},
        {QStringLiteral("timeStamp"), timeStamp},
        {QStringLiteral("seq"), seq},
        {QStringLiteral("traceId"), traceId},
    });
}

} // namespace stelo

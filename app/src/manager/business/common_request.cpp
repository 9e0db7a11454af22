/*
 * Serialises the request envelope with its keys in a fixed order and holds the sequence counter
 * shared by the whole process.
 */
#include "manager/business/common_request.h"

namespace stelo {

OrderedJson CommonRequestHead::toJson() const {
    // An unset androidId or region is still written, with a default-constructed value, so all
    // thirteen keys always appear.
    return OrderedJson::object({
        {QStringLiteral("androidId"), androidId ? OrderedJson(*androidId) : OrderedJson()},
        {QStringLiteral("manufacture"), manufacture},
        {QStringLiteral("model"), model},
        {QStringLiteral("manufactureName"), manufactureName},
        {QStringLiteral("modelName"), modelName},
        {QStringLiteral("appName"), appName},
        {QStringLiteral("appVersionCode"), appVersionCode},
        {QStringLiteral("appVersionName"), appVersionName},
        {QStringLiteral("seq"), seq},
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("region"), region ? OrderedJson(*region) : OrderedJson()},
        {QStringLiteral("language"), language},
        {QStringLiteral("deviceKey"), deviceKey},
    });
}

OrderedJson CommonRequest::toJson() const {
    return OrderedJson::object({{QStringLiteral("head"), head.toJson()}, {QStringLiteral("body"), body}});
}

RequestSequence &RequestSequence::processWide() {
    // A function-local static is created once, thread-safely, on first use, so every caller shares
    // one counter.
    static RequestSequence sequence;
    return sequence;
}

} // namespace stelo

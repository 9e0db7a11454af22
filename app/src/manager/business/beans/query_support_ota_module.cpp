/*
 * Encodes the query for updatable modules as the device identity plus its displays. Decodes the
 * reply's module list strictly: every element must be a number that matches a known module, so a
 * single unknown or null entry fails the whole reply.
 */
#include "manager/business/beans/query_support_ota_module.h"

#include "manager/business/beans/bean_json.h"
#include "manager/business/beans/module_type_json.h"

namespace stelo {

OrderedJson QuerySupportOtaModuleReq::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("device_bind_info"), deviceBindInfo.toJson()},
        {QStringLiteral("monitor_bind_info"), beanjson::writeList(monitorBindInfo)},
    });
}

OrderedJson QuerySupportOtaModuleResp::toJson() const {
    // Left as a default value when the list is absent, so an absent list and an empty list are
    // written differently.
    OrderedJson modules;
    if (moduleList) {
        OrderedJson::Array wires;
        for (ModuleType type : *moduleList) {
            wires.emplace_back(wireValue(type));
        }
        modules = OrderedJson(std::move(wires));
    }
    return OrderedJson::object({
        {QStringLiteral("module_list"), modules},
        {QStringLiteral("err_msg"), beanjson::nullable(errMsg)},
        {QStringLiteral("ret"), beanjson::nullable(ret)},
    });
}

QuerySupportOtaModuleResp QuerySupportOtaModuleResp::fromJson(const QJsonObject &json) {
    QuerySupportOtaModuleResp response;
    if (const auto modules = json::optionalArray(json, QStringLiteral("module_list"))) {
        QList<ModuleType> types;
        types.reserve(modules->size());
        for (const QJsonValue &element : *modules) {
            // enumDecode throws at the first element with no known module, so no partial list is
            // kept.
            types.append(enumDecode(element));
        }
        response.moduleList = std::move(types);
    }
    response.errMsg = json::optionalText(json, QStringLiteral("err_msg"));
    response.ret = json::optionalInteger(json, QStringLiteral("ret"));
    return response;
}

} // namespace stelo

#include "manager/business/common_request.h"

#include <QHash>
#include <QStringList>

namespace stelo {

QString currentCountryCode(const QString &code) {
    static const QHash<QString, QString> replaced{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return replaced.value(code, code);
}

QString currentLanguageCode(const QString &code) {
    static const QHash<QString, QString> replaced{
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return replaced.value(code, code);
}

QString localeText(const RequestLocale &locale) {
    QStringList parts{currentLanguageCode(locale.languageCode)};
    if (!locale.scriptCode.isEmpty()) {
        parts << locale.scriptCode;
    }
    if (!locale.countryCode.isEmpty()) {
        parts << currentCountryCode(locale.countryCode);
    }
    return parts.join(QLatin1Char('_'));
}

OrderedJson CommonRequestHead::toJson() const {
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
    static RequestSequence sequence;
    return sequence;
}

} // namespace stelo

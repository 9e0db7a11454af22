#include "manager/report/report_common_fields.h"

#include <QStringList>

namespace stelo {
namespace {

QString orEmpty(const std::optional<QString> &value) {
    return value.value_or(QString());
}

QString orNull(const std::optional<QString> &value) {
    return value.value_or(QStringLiteral("null"));
}

QString field(QString value) {
    return value.replace(QLatin1Char('|'), QLatin1Char('/'));
}

} // namespace

ReportCommonFields ReportCommonFields::copyWith(const ReportFieldChanges &changes) const {
    ReportCommonFields copy = *this;
    copy.aiDriverStatus = changes.aiDriverStatus.value_or(aiDriverStatus);
    copy.aiDriverVersion = changes.aiDriverVersion ? changes.aiDriverVersion : aiDriverVersion;
    copy.deviceMcu = changes.deviceMcu ? changes.deviceMcu : deviceMcu;
    copy.env = changes.env.value_or(env);
    copy.monitorSn = changes.monitorSn ? changes.monitorSn : monitorSn;
    copy.reportTime = changes.reportTime.value_or(reportTime);
    return copy;
}

QString ReportCommonFields::toCsvString(const QString &eventName, const QString &params) const {
    const QStringList fields{
        clientVariant,
        appVersion,
        QStringLiteral("0"),
        QString::number(aiDriverStatus),
        orEmpty(aiDriverVersion),
        orEmpty(monitorSn),
        QString(),
        orEmpty(deviceName),
        orEmpty(osVersion),
        orEmpty(cpuModel),
        orEmpty(cpuId),
        orEmpty(gpuModel),
        orEmpty(motherboardId),
        orEmpty(macAddress),
        orEmpty(deviceMcu),
        env,
        eventName,
        params,
        reportTime,
    };
    QStringList cleaned;
    for (const QString &value : fields) {
        cleaned.append(field(value));
    }
    return cleaned.join(QLatin1Char('|'));
}

QString ReportCommonFields::toString() const {
    const QStringList parts{
        QStringLiteral("clientVariant: ") + clientVariant,
        QStringLiteral("appVersion: ") + appVersion,
        QStringLiteral("aiDriverStatus: ") + QString::number(aiDriverStatus),
        QStringLiteral("aiDriverVersion: ") + orNull(aiDriverVersion),
        QStringLiteral("monitorSn: ") + orNull(monitorSn),
        QStringLiteral("deviceName: ") + orNull(deviceName),
        QStringLiteral("osVersion: ") + orNull(osVersion),
        QStringLiteral("cpuModel: ") + orNull(cpuModel),
        QStringLiteral("cpuId: ") + orNull(cpuId),
        QStringLiteral("gpuModel: ") + orNull(gpuModel),
        QStringLiteral("motherboardId: ") + orNull(motherboardId),
        QStringLiteral("macAddress: ") + orNull(macAddress),
        QStringLiteral("deviceMcu: ") + orNull(deviceMcu),
        QStringLiteral("env: ") + env,
        QStringLiteral("ipAddress: ") + orNull(ipAddress),
        QStringLiteral("reportTime: ") + reportTime,
    };
    return QStringLiteral("ReportCommonFields(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace stelo

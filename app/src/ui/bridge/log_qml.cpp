#include "ui/bridge/log_qml.h"

#include "utils/log/fe_log.h"

namespace stelo {

LogQml::LogQml(QObject *parent)
    : QObject(parent) {}

void LogQml::d(const QString &tag, const QString &message) {
    log.d(tag, message);
}

void LogQml::v(const QString &tag, const QString &message) {
    log.v(tag, message);
}

void LogQml::w(const QString &tag, const QString &message) {
    log.w(tag, message);
}

void LogQml::e(const QString &tag, const QString &message) {
    log.e(tag, message);
}

} // namespace stelo

#include "ui/bridge/links.h"

#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"

#include <QUrl>

namespace stelo {

Links::Links(QObject *parent)
    : QObject(parent) {}

bool Links::isWebAddress(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QCoro::Task<bool> Links::open(QString address) {
    if (!isWebAddress(address)) {
        log.w(QStringLiteral("Links"), QStringLiteral("refused to open ") + address +
                                           QStringLiteral(": not an http or https address"));
        co_return false;
    }
    co_return co_await WindowsAPI::launchApp(address);
}

QCoro::QmlTask Links::openLink(const QString &address) {
    return open(address);
}

} // namespace stelo

#include "ui/bridge/links.h"

#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"

#include <QHostAddress>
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

bool Links::isLegalPageAddress(const QString &address) {
    if (!isWebAddress(address)) {
        return false;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress host(url.host());
    return url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host.isLoopback();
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

QCoro::QmlTask Links::openLegalPage(const QString &address) {
    return openLegal(address);
}

QCoro::Task<bool> Links::openLegal(QString address) {
    if (!isLegalPageAddress(address)) {
        log.w(QStringLiteral("Links"), QStringLiteral("refused to open ") + address +
                                           QStringLiteral(": a legal page must be an https address"));
        co_return false;
    }
    co_return co_await open(address);
}

} // namespace stelo

#pragma once

// The network access of QML pictures: every engine's manager keeps the pictures it loaded in a
// disk cache under the application-support folder, so that covers show without the network on
// the next start and are not fetched again while they stay fresh.

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace stelo {

class CachedNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit CachedNetworkFactory(QString cacheDir);

    QNetworkAccessManager *create(QObject *parent) override;

    // "<application-support folder>/image_cache".
    static QString defaultCacheDir();

private:
    QString m_cacheDir;
};

} // namespace stelo

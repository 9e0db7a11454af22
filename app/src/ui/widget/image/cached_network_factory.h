#pragma once

// The network access of QML pictures: every engine's manager keeps the pictures it loaded in a
// disk cache under the application-support folder, so that covers show without the network on
// the next start and are not fetched again while they stay fresh.

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace stelo {

class CachedNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override;

    // "<application-support folder>/image_cache"; read when an engine first loads from the
    // network, after the start-up has fixed the edition's folders.
    static QString cacheDir();
};

} // namespace stelo

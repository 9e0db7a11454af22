#pragma once

// The network access of QML pictures: every engine's manager keeps the pictures it loaded in a
// disk cache under the application-support folder, so that covers show without the network on
// the next start and are not fetched again while they stay fresh. A cover's address names the
// user's games, so until the user has agreed nothing goes out: pictures come from the cache or
// not at all.

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

#include <atomic>
#include <memory>

namespace stelo {

class AgreementConsent;

class CachedNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    // Watches consent, which must outlive it; the managers it makes may live on QML's loader
    // threads, so they read a flag that consent's thread sets.
    explicit CachedNetworkFactory(AgreementConsent &consent);

    QNetworkAccessManager *create(QObject *parent) override;

    // "<application-support folder>/image_cache"; read when an engine first loads from the
    // network, after the start-up has fixed the edition's folders.
    static QString cacheDir();

private:
    std::shared_ptr<std::atomic<bool>> m_networkAllowed = std::make_shared<std::atomic<bool>>(false);
};

} // namespace stelo

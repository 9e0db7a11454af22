/*
 * Gives each QML engine a network manager that keeps its replies in a disk cache and reaches the
 * network only once consent has been given. The constructor starts a detached coroutine that waits
 * for consent and then sets a shared flag. Every manager that create makes holds that same flag
 * and reads it on each request, so managers made before consent start using the network without
 * being made again.
 */
#include "ui/widget/image/cached_network_factory.h"

#include "utils/async/run_detached.h"
#include "utils/consent/agreement_consent.h"
#include "utils/windows/windows_utils.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>

namespace stelo {
namespace {

// 200 MiB, the most the disk cache holds before it drops entries.
constexpr qint64 maxCacheBytes = 200LL * 1024 * 1024;

class ConsentGatedManager : public QNetworkAccessManager {
public:
    ConsentGatedManager(std::shared_ptr<std::atomic<bool>> networkAllowed, QObject *parent)
        : QNetworkAccessManager(parent)
        , m_networkAllowed(std::move(networkAllowed)) {}

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
        // The flag is read on every request, so a manager made before consent switches over as
        // soon as the flag is set.
        if (m_networkAllowed->load()) {
            return QNetworkAccessManager::createRequest(op, request, data);
        }
        // Before consent the request is served from the cache alone; AlwaysCache fails the request
        // when the picture was never cached.
        QNetworkRequest fromCache(request);
        fromCache.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
        return QNetworkAccessManager::createRequest(op, fromCache, data);
    }

private:
    // Owned jointly with the factory and every other manager, so it lives as long as the longest
    // of them.
    std::shared_ptr<std::atomic<bool>> m_networkAllowed;
};

} // namespace

CachedNetworkFactory::CachedNetworkFactory(AgreementConsent &consent) {
    // The coroutine holds its own copy of the shared pointer, so the flag survives the factory;
    // consent is held by pointer and must outlive the wait.
    runDetached(
        [](AgreementConsent *given, std::shared_ptr<std::atomic<bool>> allowed) -> QCoro::Task<> {
            co_await given->untilGiven();
            allowed->store(true);
        }(&consent, m_networkAllowed),
        QStringLiteral("CachedNetworkFactory"));
}

QNetworkAccessManager *CachedNetworkFactory::create(QObject *parent) {
    auto *manager = new ConsentGatedManager(m_networkAllowed, parent);
    // The cache is a child of the manager and is deleted with it.
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(cacheDir());
    cache->setMaximumCacheSize(maxCacheBytes);
    manager->setCache(cache);
    return manager;
}

QString CachedNetworkFactory::cacheDir() {
    return WindowsUtils::getApplicationSupportDir() + QStringLiteral("/image_cache");
}

} // namespace stelo

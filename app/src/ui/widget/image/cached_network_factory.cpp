#include "ui/widget/image/cached_network_factory.h"

#include "utils/windows/windows_utils.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

namespace stelo {
namespace {

constexpr qint64 maxCacheBytes = 200LL * 1024 * 1024;

} // namespace

CachedNetworkFactory::CachedNetworkFactory(QString cacheDir)
    : m_cacheDir(std::move(cacheDir)) {}

QNetworkAccessManager *CachedNetworkFactory::create(QObject *parent) {
    auto *manager = new QNetworkAccessManager(parent);
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_cacheDir);
    cache->setMaximumCacheSize(maxCacheBytes);
    manager->setCache(cache);
    return manager;
}

QString CachedNetworkFactory::defaultCacheDir() {
    return WindowsUtils::getApplicationSupportDir() + QStringLiteral("/image_cache");
}

} // namespace stelo

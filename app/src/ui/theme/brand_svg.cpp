#include "ui/theme/brand_svg.h"

#include "ui/theme/brand_theme_manager.h"
#include "utils/log/fe_log.h"

#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>

namespace stelo {
namespace {

const QString kOfficialPrimary = QStringLiteral("1A7AFF");
const QString kWhite = QStringLiteral("FFFFFF");

QString readAsset(const QString &path) {
    const QString file = BrandSvg::assetFile(path);
    QFile input(file);
    if (file.isEmpty() || !input.open(QIODevice::ReadOnly)) {
        log.w(QStringLiteral("BrandSvg"), QStringLiteral("no picture ") + path);
        return {};
    }
    return QString::fromUtf8(input.readAll());
}

} // namespace

QMutex BrandSvg::s_mutex;
QHash<QString, QString> BrandSvg::s_cache;
QString BrandSvg::s_cachedPrimaryHex;

QString BrandSvg::assetFile(const QString &path) {
    if (path.isEmpty() || path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        return {};
    }
    return QStringLiteral(":/assets/") + path;
}

QString BrandSvg::recolour(QString svg, const QString &primaryHex, const QString &onPrimaryHex) {
    const QString primary = QLatin1Char('#') + primaryHex;
    svg.replace(QStringLiteral("#1A7AFF"), primary).replace(QStringLiteral("#1a7aff"), primary);
    if (onPrimaryHex != kWhite) {
        const QString onPrimary = QLatin1Char('#') + onPrimaryHex;
        svg.replace(QStringLiteral("#FFFFFF"), onPrimary).replace(QStringLiteral("#ffffff"), onPrimary);
        static const QRegularExpression whiteAttribute(
            QStringLiteral(R"(\b(fill|stroke)(\s*=\s*)(["'])white\3)"));
        svg.replace(whiteAttribute, QStringLiteral("\\1\\2\\3") + onPrimary + QStringLiteral("\\3"));
    }
    return svg;
}

QString BrandSvg::_getThemedSvg(const QString &path) {
    const BrandTheme &theme = BrandThemeManager::getInstance().currentTheme();
    const QString primaryHex = theme.primaryHex();
    const QString onPrimaryHex = theme.onPrimaryHex();
    {
        QMutexLocker lock(&s_mutex);
        if (s_cachedPrimaryHex != primaryHex) {
            s_cache.clear();
        }
        s_cachedPrimaryHex = primaryHex;
        if (primaryHex == kOfficialPrimary && onPrimaryHex == kWhite) {
            lock.unlock();
            return readAsset(path);
        }
        if (const auto cached = s_cache.constFind(path); cached != s_cache.constEnd()) {
            return *cached;
        }
    }
    const QString asset = readAsset(path);
    if (asset.isEmpty()) {
        return {};
    }
    const QString themed = recolour(asset, primaryHex, onPrimaryHex);
    QMutexLocker lock(&s_mutex);
    if (s_cachedPrimaryHex == primaryHex) {
        s_cache.insert(path, themed);
    }
    return themed;
}

QString BrandSvg::plainSvg(const QString &path) {
    return readAsset(path);
}

qsizetype BrandSvg::cacheSize() {
    QMutexLocker lock(&s_mutex);
    return s_cache.size();
}

} // namespace stelo

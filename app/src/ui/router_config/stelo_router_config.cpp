#include "ui/router_config/stelo_router_config.h"

#include "utils/log/fe_log.h"

#include <QQmlEngine>
#include <QUrl>
#include <QUrlQuery>

namespace stelo {
namespace {

const QStringList tabNames{QStringLiteral("game"), QStringLiteral("video3d"), QStringLiteral("videoOrvex"),
                           QStringLiteral("model3d"), QStringLiteral("modelViewer")};

// Child routes below a branch's own path.
const QStringList branchChildren{QStringLiteral("/game/detail")};

} // namespace

SteloRouter::SteloRouter(QObject *parent)
    : QObject(parent)
    , m_branchLocations(branchPaths()) {
    go(initialLocation());
}

QString SteloRouter::initialLocation() {
    return QLatin1Char('/') + tabNames.at(static_cast<int>(FullPageTab::game));
}

QStringList SteloRouter::branchPaths() const {
    QStringList paths;
    for (const QString &name : tabNames) {
        paths << QLatin1Char('/') + name;
    }
    return paths;
}

bool SteloRouter::go(const QString &location, const QVariant &extra) {
    const QUrl url(location);
    const QString path = url.path();
    if (path == QLatin1String("/lite")) {
        m_page = Page::Lite;
    } else if (path == QLatin1String("/video_player")) {
        const QUrlQuery query(url);
        const QString indexText = query.hasQueryItem(QStringLiteral("index"))
                                      ? query.queryItemValue(QStringLiteral("index"))
                                      : QStringLiteral("0");
        bool isNumber = false;
        const int index = indexText.toInt(&isNumber);
        if (!isNumber) {
            return fail(location, QStringLiteral("index is not a number: ") + indexText);
        }
        m_page = Page::VideoPlayer;
        m_videoIndex = index;
        m_playList = extra.toList();
    } else if (const int branch = branchOf(path); branch >= 0) {
        m_page = Page::Shell;
        m_branchIndex = branch;
        m_branchLocations[branch] = location;
    } else {
        return fail(location, QStringLiteral("no route for ") + location);
    }
    m_location = location;
    m_error.clear();
    emit locationChanged();
    return true;
}

void SteloRouter::goBranch(int index) {
    if (index < 0 || index >= m_branchLocations.size()) {
        log.w("SteloRouter", QStringLiteral("no branch %1").arg(index));
        return;
    }
    go(m_branchLocations.at(index));
}

bool SteloRouter::fail(const QString &location, const QString &error) {
    log.e("SteloRouter", QStringLiteral("cannot show ") + location, error);
    m_page = Page::Error;
    m_location = location;
    m_error = error;
    emit locationChanged();
    return false;
}

int SteloRouter::branchOf(const QString &path) const {
    const QStringList paths = branchPaths();
    if (const qsizetype index = paths.indexOf(path); index >= 0) {
        return static_cast<int>(index);
    }
    if (branchChildren.contains(path)) {
        return paths.indexOf(path.section(QLatin1Char('/'), 0, 1));
    }
    return -1;
}

SteloRouter *SteloRouterConfig::getConfig() {
    // Lives as long as the process, like the pages that hold it; no QML engine may take it over.
    static auto *router = [] {
        auto *created = new SteloRouter();
        QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
        return created;
    }();
    return router;
}

} // namespace stelo

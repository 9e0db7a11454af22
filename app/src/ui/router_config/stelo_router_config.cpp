#include "ui/router_config/stelo_router_config.h"

#include "ui/router_config/stelo_route_observer.h"
#include "utils/log/fe_log.h"

#include <QQmlEngine>

namespace stelo {
namespace {

const QString kSteloRouterConfigTag = QStringLiteral("SteloRouter");

SteloRouter::Page pageOf(RouteMatch::Page page) {
    switch (page) {
    case RouteMatch::Page::Shell:
        return SteloRouter::Page::Shell;
    case RouteMatch::Page::Lite:
        return SteloRouter::Page::Lite;
    case RouteMatch::Page::VideoPlayer:
        return SteloRouter::Page::VideoPlayer;
    case RouteMatch::Page::Error:
        break;
    }
    return SteloRouter::Page::Error;
}

} // namespace

SteloRouter::SteloRouter(QObject *parent)
    : QObject(parent)
    , m_observer(new SteloRouteObserver(this)) {
    for (const QString &path : RouteParser::branchPaths()) {
        m_branchStacks << QStringList{path};
    }
    m_root << Entry{};
}

QString SteloRouter::initialLocation() {
    return RouteParser::branchPaths().at(static_cast<int>(FullPageTab::game));
}

QString SteloRouter::location() const {
    const Entry &top = m_root.last();
    return top.page == Page::Shell ? m_branchStacks.at(m_branchIndex).last() : top.location;
}

SteloRouter::Entry SteloRouter::entryFor(const RouteMatch &match, const QString &location,
                                         const QVariant &extra) const {
    Entry entry;
    entry.page = pageOf(match.page);
    entry.location = location;
    if (match.page == RouteMatch::Page::VideoPlayer) {
        entry.videoIndex = match.videoIndex;
        entry.playList = extra.toList();
    }
    return entry;
}

QStringList SteloRouter::stackFor(const RouteMatch &match, const QString &location) const {
    const QString first = RouteParser::branchPaths().at(match.branch);
    return match.path == first ? QStringList{location} : QStringList{first, location};
}

bool SteloRouter::showError(const RouteMatch &match, const QString &location) {
    log.e(kSteloRouterConfigTag, QStringLiteral("cannot show ") + location, match.error);
    m_root = {Entry{Page::Error, location, {}, 0, match.error}};
    emit rootReset();
    emit locationChanged();
    return false;
}

bool SteloRouter::go(const QString &location, const QVariant &extra) {
    const RouteMatch match = RouteParser::parse(location);
    if (match.page == RouteMatch::Page::Error) {
        return showError(match, location);
    }
    if (!match.warning.isEmpty()) {
        log.w(kSteloRouterConfigTag, location + QStringLiteral(": ") + match.warning);
    }
    if (match.page == RouteMatch::Page::Shell) {
        m_branchIndex = match.branch;
        m_branchStacks[match.branch] = stackFor(match, location);
        emit branchReset(match.branch);
    }
    m_root = {entryFor(match, location, extra)};
    emit rootReset();
    emit locationChanged();
    return true;
}

bool SteloRouter::push(const QString &location, const QVariant &extra) {
    const RouteMatch match = RouteParser::parse(location);
    if (match.page == RouteMatch::Page::Error) {
        log.e(kSteloRouterConfigTag, QStringLiteral("cannot push ") + location, match.error);
        return false;
    }
    if (!match.warning.isEmpty()) {
        log.w(kSteloRouterConfigTag, location + QStringLiteral(": ") + match.warning);
    }
    if (match.page != RouteMatch::Page::Shell) {
        m_root << entryFor(match, location, extra);
        emit rootPushed();
    } else if (m_root.last().page != Page::Shell) {
        // Below a top-level page there is no shell to push into: show it instead.
        return go(location, extra);
    } else {
        m_branchIndex = match.branch;
        m_branchStacks[match.branch] << location;
        emit branchPushed(match.branch, location);
    }
    emit locationChanged();
    return true;
}

void SteloRouter::pop() {
    if (m_root.size() > 1) {
        m_root.removeLast();
        emit rootPopped();
    } else if (m_root.last().page == Page::Shell && m_branchStacks.at(m_branchIndex).size() > 1) {
        m_branchStacks[m_branchIndex].removeLast();
        emit branchPopped(m_branchIndex);
    } else {
        log.w(kSteloRouterConfigTag, QStringLiteral("nothing to pop at ") + location());
        return;
    }
    emit locationChanged();
}

void SteloRouter::goBranch(int index) {
    if (index < 0 || index >= m_branchStacks.size()) {
        log.w(kSteloRouterConfigTag, QStringLiteral("no branch %1").arg(index));
        return;
    }
    if (m_root.size() != 1 || m_root.last().page != Page::Shell) {
        m_root = {Entry{}};
        emit rootReset();
    }
    m_branchIndex = index;
    emit locationChanged();
}

QStringList SteloRouter::branchStack(int index) const {
    return index >= 0 && index < m_branchStacks.size() ? m_branchStacks.at(index) : QStringList{};
}

QVariantList SteloRouter::rootEntries() const {
    QVariantList entries;
    for (const Entry &entry : m_root) {
        entries << QVariantMap{
            {QStringLiteral("page"), QVariant::fromValue(entry.page)},
            {QStringLiteral("location"), entry.location},
            {QStringLiteral("playList"), entry.playList},
            {QStringLiteral("videoIndex"), entry.videoIndex},
            {QStringLiteral("error"), entry.error},
        };
    }
    return entries;
}

QVariantMap SteloRouter::match(const QString &location) const {
    const RouteMatch match = RouteParser::parse(location);
    return {
        {QStringLiteral("path"), match.path},
        {QStringLiteral("branch"), match.branch},
        {QStringLiteral("gameId"), match.gameId ? QVariant(*match.gameId) : QVariant()},
        {QStringLiteral("appId"), match.appId ? QVariant(*match.appId) : QVariant()},
        {QStringLiteral("platform"), match.platform},
        {QStringLiteral("videoIndex"), match.videoIndex},
    };
}

QString SteloRouter::gameDetailLocation(const QString &gameId, const QString &appId,
                                        const QString &platform) {
    return RouteParser::gameDetailLocation(gameId, appId, platform);
}

QString SteloRouter::videoPlayerLocation(int index) {
    return RouteParser::videoPlayerLocation(index);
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

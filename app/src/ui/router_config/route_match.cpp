#include "ui/router_config/route_match.h"

#include <QUrl>
#include <QUrlQuery>

namespace stelo {
namespace {

const QString kDetailPath = QStringLiteral("/game/detail");
const QString kPlayerPath = QStringLiteral("/video_player");

std::optional<QString> queryValue(const QUrlQuery &query, const QString &key) {
    if (!query.hasQueryItem(key)) {
        return std::nullopt;
    }
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QString queryEncoded(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

void matchDetail(RouteMatch &match, const QUrlQuery &query) {
    match.gameId = queryValue(query, QStringLiteral("game_id"));
    match.appId = queryValue(query, QStringLiteral("app_id"));
    const QString platform = queryValue(query, QStringLiteral("platform")).value_or(QString());
    match.platform = RouteParser::platformNames().contains(platform) ? platform : QStringLiteral("unknown");
}

void matchPlayer(RouteMatch &match, const QUrlQuery &query) {
    const QString index = queryValue(query, QStringLiteral("index")).value_or(QStringLiteral("0"));
    bool isNumber = false;
    match.videoIndex = index.toInt(&isNumber);
    if (!isNumber) {
        match.videoIndex = 0;
        match.warning = QStringLiteral("index is not a number: ") + index + QStringLiteral(", starting at 0");
    }
}

} // namespace

QStringList RouteParser::tabNames() {
    return {QStringLiteral("game"), QStringLiteral("video3d"), QStringLiteral("videoOrvex"),
            QStringLiteral("model3d"), QStringLiteral("modelViewer")};
}

QStringList RouteParser::branchPaths() {
    QStringList paths;
    for (const QString &name : tabNames()) {
        paths << QLatin1Char('/') + name;
    }
    return paths;
}

QStringList RouteParser::platformNames() {
    return {QStringLiteral("unknown"), QStringLiteral("steam"), QStringLiteral("vortia"),
            QStringLiteral("epic")};
}

RouteMatch RouteParser::parse(const QString &location) {
    const QUrl url(location);
    const QUrlQuery query(url);
    RouteMatch match;
    match.path = url.path();
    if (match.path == QLatin1String("/lite")) {
        match.page = RouteMatch::Page::Lite;
    } else if (match.path == kPlayerPath) {
        match.page = RouteMatch::Page::VideoPlayer;
        matchPlayer(match, query);
    } else if (const qsizetype branch = branchPaths().indexOf(match.path); branch >= 0) {
        match.page = RouteMatch::Page::Shell;
        match.branch = static_cast<int>(branch);
    } else if (match.path == kDetailPath) {
        match.page = RouteMatch::Page::Shell;
        match.branch = static_cast<int>(FullPageTab::game);
        matchDetail(match, query);
    } else {
        match.error = QStringLiteral("no route for ") + location;
    }
    return match;
}

QString RouteParser::gameDetailLocation(const QString &gameId, const QString &appId,
                                        const QString &platform) {
    return kDetailPath + QStringLiteral("?game_id=") + queryEncoded(gameId) + QStringLiteral("&app_id=") +
           queryEncoded(appId) + QStringLiteral("&platform=") + queryEncoded(platform);
}

QString RouteParser::videoPlayerLocation(int index) {
    return kPlayerPath + QStringLiteral("?index=") + QString::number(index);
}

} // namespace stelo

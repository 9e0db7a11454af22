#pragma once

// What a location means: which top-level page, which shell branch, and the parameters of the
// detail and player routes. Query values are percent-decoded here and percent-encoded by the
// location builders, so an id with "&", "#", "%" or "+" reaches its page intact.

#include <QString>
#include <QStringList>

#include <optional>

namespace stelo {

// The tabs of the full edition's main page, in order; each is a branch "/<name>" of the shell.
enum class FullPageTab { game, video3d, videoOrvex, model3d, modelViewer };

struct RouteMatch {
    enum class Page { Shell, Lite, VideoPlayer, Error };

    Page page = Page::Error;
    QString path;
    int branch = -1; // shell routes only
    // "/game/detail": absent ids stay absent; the platform is one of platformNames().
    std::optional<QString> gameId;
    std::optional<QString> appId;
    QString platform;
    // "/video_player": the start index, 0 when absent or not a number.
    int videoIndex = 0;
    QString error;   // why nothing matched
    QString warning; // a parameter that was replaced by its default
};

class RouteParser {
public:
    static QStringList tabNames();
    static QStringList branchPaths();
    // The platforms a game may come from, in the order their names are matched.
    static QStringList platformNames();
    static RouteMatch parse(const QString &location);

    static QString gameDetailLocation(const QString &gameId, const QString &appId, const QString &platform);
    static QString videoPlayerLocation(int index);
};

} // namespace stelo

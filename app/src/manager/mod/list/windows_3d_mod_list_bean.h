#pragma once

// The mod list in its older format: mods, each with the games it supports, and no game ids.
// Decoding is as strict as for the current format. The conversion hands out ids from a map
// kept for the whole process, so a game keeps its id across loads while the process runs.

#include "manager/mod/list/stelo_list.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace stelo {

struct Windows3DGameBean {
    QString gameName;
    // Where the mod goes in the game's folder.
    QString relativePath;
    std::optional<QString> steamId;
    std::optional<QString> epicId;
    std::optional<QString> epicSlug;
    std::optional<QString> vortiaId;
    std::optional<bool> useConfigFile;
    std::optional<qint64> configPathType;
    std::optional<QString> configPath;
    std::optional<QString> configUrl;

    static Windows3DGameBean fromJson(const QJsonObject &json);
};

struct Windows3DModBean {
    QString modId;
    std::optional<QString> version;
    std::optional<QString> sourcePage;
    QString modUrl;
    QString modMd5;
    QList<Windows3DGameBean> supportList;

    static Windows3DModBean fromJson(const QJsonObject &json);
};

struct Windows3dModListBean {
    QList<Windows3DModBean> list;

    static Windows3dModListBean fromJson(const QJsonObject &json);
};

class Windows3dModListBeanExt {
public:
    // Every supported game of every mod, in document order, as a current-format entry. Call it
    // on the UI thread: the ids come from the process-wide map.
    static SteloList toSteloList(const Windows3dModListBean &bean);

    // The id of a game name: the one it got before in this process, else the next one from
    // 1000 on.
    static qint64 mockGameId(const QString &gameName);
};

} // namespace stelo

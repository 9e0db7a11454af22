#pragma once

// The Vortia game list (vortia_list.json): for each known game, where the launcher registers its
// installation and where its executable lies. The list is read strictly: one entry with a
// missing key or a key of the wrong type makes the whole list unusable, so that a damaged roaming
// list gives way to the built-in one.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace stelo {

struct VortiaGameListItem {
    // Key below HKEY_CURRENT_USER "SOFTWARE\"; empty skips the entry.
    QString regInstall;
    // Value holding the executable's path; empty means "setup".
    QString regSetup;
    // Value holding the install folder; empty means "InstallPath".
    QString regLocation;
    // The executable relative to the install folder.
    QString fileSignatures;
    // The game's name; empty skips the entry.
    QString zarnName;
    QString gameId;
    QString regUninstall;
    // Take the executable from fileSignatures before the registry values.
    bool useSignatures = false;
};

struct VortiaGameList {
    qint64 dataVersion = 0;
    QString updateTime;
    std::optional<QList<VortiaGameListItem>> data;

    // The list in a JSON document; nothing, with the reason in *error, when the document is not
    // a list of this form.
    static std::optional<VortiaGameList> fromJson(const QByteArray &document, QString *error);
};

} // namespace stelo

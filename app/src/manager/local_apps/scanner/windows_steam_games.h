#pragma once

// The scanner of games installed through Steam: Steam's folder from the registry, its library
// folders from libraryfolders.vdf, one record per app manifest (*.acf) whose install folder
// exists, with Steam's cached artwork or the image store's addresses and a launch URI.

#include "manager/local_apps/scanner/windows_apps_interface.h"
#include "utils/vdf/vdf_decoder.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace stelo {

class SteamArtwork;

namespace win32 {
class FolderEntries;
}

class WindowsSteamGames : public WindowsAppsInterface {
public:
    static WindowsSteamGames &getInstance();

    QCoro::Task<QList<LocalApp>> scanLocalApps() override;

    // App ids whose manifests never become records.
    static const QStringList &skippedAppIds();
    // Where the image store keeps an app's pictures; ends in "/steam/apps".
    static QString imageStoreBase();

private:
    WindowsSteamGames() = default;

    QList<LocalApp> _scanOnWorker() const;
    QList<LocalApp> _parseSteamLibraryFolders(const QString &steamPath) const;
    QList<LocalApp> _parseLibrary(const VdfValue &library, const SteamArtwork &artwork) const;
    std::optional<LocalApp> _parseAppManifestFile(const QString &manifestPath,
                                                  const win32::FolderEntries &installFolders,
                                                  const SteamArtwork &artwork) const;
    LocalApp _generatorSteamLocalApp(const QString &appId, const QString &name, const QString &installPath,
                                     const SteamArtwork &artwork) const;

    VdfCodec m_codec;
};

} // namespace stelo

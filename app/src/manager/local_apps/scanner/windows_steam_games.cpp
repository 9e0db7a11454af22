#include "manager/local_apps/scanner/windows_steam_games.h"

#include "manager/local_apps/scanner/launcher_file_limits.h"
#include "steam_image_store.h"
#include "utils/async/compute.h"
#include "utils/file/bounded_read.h"
#include "utils/log/fe_log.h"
#include "utils/log/log_burst.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_utils.h"
#include "win32/paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace stelo {

namespace {

const QString kWindowsSteamGamesTag = QStringLiteral("steam");

// A Windows path from Steam's data as a host path inside the prefix; "" for a path that does
// not start with a drive, which would otherwise name a place outside the prefix.
QString hostPath(const QString &windowsPath) {
    if (!WindowsUtils::isValidWindowsDriver(windowsPath)) {
        return {};
    }
    return QString::fromStdString(win32::toHostPath(windowsPath.toStdString()));
}

// The text of the file at path; nothing when it cannot be read, with the reason in *error.
std::optional<QString> readText(const QString &path, qint64 maxBytes, QString *error) {
    const std::optional<QByteArray> bytes = readFileBounded(path, maxBytes, error);
    if (!bytes) {
        return std::nullopt;
    }
    return QString::fromUtf8(*bytes);
}

QString readText(const QString &path, qint64 maxBytes) {
    QString error;
    std::optional<QString> text = readText(path, maxBytes, &error);
    if (!text) {
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, error).toStdString());
    }
    return std::move(*text);
}

// The plain value under key as the file wrote it. A name or folder made of digits decodes as a
// number, which would lose leading zeros and other spellings.
QString writtenText(const VdfMap &section, const QString &key) {
    const VdfValue *value = section.find(key);
    if (value == nullptr || value->isMap()) {
        throw std::runtime_error(QStringLiteral("manifest has no value \"%1\"").arg(key).toStdString());
    }
    return value->written();
}

// A single folder name: anything else would place the game outside the library's folder.
bool isFolderName(const QString &name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('/'));
}

// The names of the regular files in folder (links followed), from one listing that reads each
// entry's type along with its name.
QStringList fileNames(const QString &folder) {
    QStringList names;
    for (const std::string &name :
         win32::FolderEntries(QFile::encodeName(folder).toStdString()).fileNames()) {
        names.append(QFile::decodeName(QByteArray::fromStdString(name)));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every entry of the library's steamapps folder that is a file named "*.acf", by name.
QStringList manifestFiles(const QString &folder) {
    QStringList names = fileNames(folder);
    names.removeIf([](const QString &name) { return !name.endsWith(QLatin1String(".acf")); });
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names) {
        paths.append(folder + QLatin1Char('/') + name);
    }
    return paths;
}

} // namespace

// Steam's cached artwork in "appcache\librarycache", listed once per scan. Names are matched
// without regard to case, as Windows does.
class SteamArtwork {
public:
    explicit SteamArtwork(const QString &folder)
        : m_folder(folder) {
        if (folder.isEmpty()) {
            return;
        }
        for (const QString &name : fileNames(folder)) {
            m_names.insert(name.toLower(), name);
        }
    }

    // The path of the first of the names that is cached.
    std::optional<QString> firstCached(const QStringList &names) const {
        for (const QString &name : names) {
            const auto found = m_names.constFind(name.toLower());
            if (found != m_names.cend()) {
                return m_folder + QLatin1Char('/') + *found;
            }
        }
        return std::nullopt;
    }

private:
    QString m_folder;
    QHash<QString, QString> m_names;
};

namespace {

// A cached picture, else the image store's address of fileName ("/header.jpg").
QString picture(const SteamArtwork &artwork, const QString &appId, const QStringList &cachedNames,
                const QString &fileName, const char *logName) {
    if (const auto cached = artwork.firstCached(cachedNames)) {
        log.v(kWindowsSteamGamesTag, QStringLiteral("%1 path=%2").arg(QLatin1String(logName), *cached));
        return *cached;
    }
    const QString address = WindowsSteamGames::imageStoreBase() + QLatin1Char('/') + appId + fileName;
    log.v(kWindowsSteamGamesTag, QStringLiteral("%1 netUri=%2").arg(QLatin1String(logName), address));
    return address;
}

} // namespace

WindowsSteamGames &WindowsSteamGames::getInstance() {
    static auto *instance = new WindowsSteamGames();
    return *instance;
}

const QStringList &WindowsSteamGames::skippedAppIds() {
    static const QStringList ids{QStringLiteral("228980"), QStringLiteral("1007")};
    return ids;
}

QString WindowsSteamGames::imageStoreBase() {
    return QString::fromUtf8(build::steamImageStoreHost) + QStringLiteral("/steam/apps");
}

QCoro::Task<QList<LocalApp>> WindowsSteamGames::scanLocalApps() {
    // The registry, the VDF files and the artwork are read on a worker; the UI thread only
    // awaits the records.
    auto scan = [this](int) {
        return _scanOnWorker();
    };
    const QString worker = sameLogAsCaller();
    co_return co_await _compute(std::move(scan), 0, worker);
}

QList<LocalApp> WindowsSteamGames::_scanOnWorker() const {
    if (!WindowsAPI::isSteamInstalled()) {
        return {};
    }
    const QString steamPath = WindowsAPI::getRegistryKeyValue(
        WindowsAPI::HKEY_CURRENT_USER, QStringLiteral("Software\\Valve\\Steam"), QStringLiteral("SteamPath"));
    return _parseSteamLibraryFolders(steamPath);
}

QList<LocalApp> WindowsSteamGames::_parseSteamLibraryFolders(const QString &steamPath) const {
    QList<LocalApp> apps;
    const QString folderFile = hostPath(steamPath + QStringLiteral("\\steamapps\\libraryfolders.vdf"));
    if (folderFile.isEmpty() || !QFileInfo(folderFile).isFile()) {
        log.w(kWindowsSteamGamesTag, "folderFile not exit");
        return apps;
    }
    VdfMap root;
    try {
        root = m_codec.decode(readText(folderFile, launcher_limits::steamLibraryFoldersBytes));
    } catch (const std::exception &error) {
        log.e(kWindowsSteamGamesTag,
              QStringLiteral("_parseSteamLibraryFolders Error: %1").arg(QString::fromUtf8(error.what())));
        return apps;
    }
    const SteamArtwork artwork(hostPath(steamPath + QStringLiteral("\\appcache\\librarycache")));
    for (const auto &[sectionName, section] : root.entries()) {
        if (!section.isMap()) {
            log.e(kWindowsSteamGamesTag,
                  QStringLiteral("_parseSteamLibraryFolders Error: %1 is not a section").arg(sectionName));
            continue;
        }
        // One bad library costs only its own games.
        for (const auto &[libraryName, library] : section.map()->entries()) {
            try {
                apps.append(_parseLibrary(library, artwork));
            } catch (const std::exception &error) {
                log.e(kWindowsSteamGamesTag, QStringLiteral("_parseSteamLibraryFolders Error: library %1: %2")
                                                 .arg(libraryName, QString::fromUtf8(error.what())));
            }
        }
    }
    return apps;
}

QList<LocalApp> WindowsSteamGames::_parseLibrary(const VdfValue &library, const SteamArtwork &artwork) const {
    const VdfValue *pathValue = library.isMap() ? library.map()->find(QStringLiteral("path")) : nullptr;
    if (pathValue == nullptr || !pathValue->isText()) {
        throw std::runtime_error("a library without a text \"path\"");
    }
    const QString path = *pathValue->text();
    const QString hostLibrary = hostPath(path);
    if (hostLibrary.isEmpty() || !QFileInfo(hostLibrary).isDir()) {
        log.w(kWindowsSteamGamesTag, QStringLiteral("path empty or not exist %1").arg(path));
        return {};
    }
    const QString steamApps = hostPath(path + QStringLiteral("\\steamapps"));
    if (!QFileInfo(steamApps).isDir()) {
        throw std::runtime_error(QStringLiteral("no steamapps folder in %1").arg(path).toStdString());
    }
    // The library's install folders are listed once; each game's folder is then one entry of it.
    const win32::FolderEntries installFolders(
        hostPath(path + QStringLiteral("\\steamapps\\common")).toStdString());
    QList<LocalApp> apps;
    // A few lines for each game, from quick work without waits: written out together.
    const LogBurst burst;
    for (const QString &manifest : manifestFiles(steamApps)) {
        // One bad manifest costs only its own game.
        try {
            if (auto app = _parseAppManifestFile(manifest, installFolders, artwork)) {
                apps.append(std::move(*app));
            }
        } catch (const std::exception &error) {
            log.e(kWindowsSteamGamesTag, QStringLiteral("_parseAppManifestFile Error: %1: %2")
                                             .arg(manifest, QString::fromUtf8(error.what())));
        }
    }
    return apps;
}

std::optional<LocalApp> WindowsSteamGames::_parseAppManifestFile(const QString &manifestPath,
                                                                 const win32::FolderEntries &installFolders,
                                                                 const SteamArtwork &artwork) const {
    // The listing found a file; whether it is still there is asked only when it cannot be read.
    QString error;
    const std::optional<QString> text = readText(manifestPath, launcher_limits::steamManifestBytes, &error);
    if (!text && !QFileInfo(manifestPath).isFile()) {
        log.w(kWindowsSteamGamesTag,
              QStringLiteral("_parseAppManifestFile file not exist %1").arg(manifestPath));
        return std::nullopt;
    }
    if (!text) {
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(manifestPath, error).toStdString());
    }
    const VdfMap root = m_codec.decode(*text);
    const VdfMap *state = root.isEmpty() ? nullptr : root.entries().front().second.map();
    if (state == nullptr) {
        throw std::runtime_error("manifest without a section");
    }
    const VdfValue *appIdValue = state->find(QStringLiteral("appid"));
    const QString appId = appIdValue == nullptr || appIdValue->isMap() ? QString() : appIdValue->toText();
    if (appId.isEmpty()) {
        throw std::runtime_error("manifest without an \"appid\"");
    }
    if (skippedAppIds().contains(appId)) {
        log.w(kWindowsSteamGamesTag, QStringLiteral("_parseAppManifestFile appId=%1 ignore").arg(appId));
        return std::nullopt;
    }
    const QString name = writtenText(*state, QStringLiteral("name"));
    const QString installDir = writtenText(*state, QStringLiteral("installdir"));
    if (!isFolderName(installDir)) {
        throw std::runtime_error(
            QStringLiteral("\"installdir\" is not a folder name: \"%1\"").arg(installDir).toStdString());
    }
    const win32::FolderEntries::Entry installFolder = installFolders.child(installDir.toStdString());
    if (!installFolder.isFolder) {
        return std::nullopt;
    }
    const QString installPath = QString::fromStdString(installFolder.path);
    return _generatorSteamLocalApp(appId, name, installPath, artwork);
}

LocalApp WindowsSteamGames::_generatorSteamLocalApp(const QString &appId, const QString &name,
                                                    const QString &installPath,
                                                    const SteamArtwork &artwork) const {
    LocalApp app(appId, name, QStringLiteral("version"));
    app.platformType = 3;
    app.installPath = installPath;
    app.select = true;
    app.addTimeMillis = QDateTime::currentMSecsSinceEpoch();
    app.imageUri = picture(artwork, appId,
                           {appId + QStringLiteral("_library_600x900.jpg"),
                            appId + QStringLiteral("_library_600x900_schinese.jpg")},
                           QStringLiteral("/library_600x900.jpg"), "_getImagePath");
    if (const auto icon = artwork.firstCached({appId + QStringLiteral("_icon.jpg")})) {
        app.iconPath = *icon;
    }
    app.bgImageUri = picture(
        artwork, appId,
        {appId + QStringLiteral("_library_hero.jpg"), appId + QStringLiteral("_library_hero_schinese.jpg")},
        QStringLiteral("/library_hero.jpg"), "_getBgImagePath");
    app.headerImageUri =
        picture(artwork, appId,
                {appId + QStringLiteral("_header.jpg"), appId + QStringLiteral("_library_header.jpg"),
                 appId + QStringLiteral("_header_schinese.jpg")},
                QStringLiteral("/header.jpg"), "_getHeaderImagePath");
    app.launchCmd = QStringLiteral("steam://rungameid/") + appId;
    return app;
}

} // namespace stelo

#include "manager/local_apps/scanner/windows_epic_games.h"

#include "manager/local_apps/scanner/launcher_file_limits.h"
#include "manager/local_apps/scanner/launcher_game_files.h"
#include "utils/async/compute.h"
#include "utils/file/bounded_read.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_utils.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace stelo {
namespace {

const QString kWindowsEpicGamesTag = QStringLiteral("epic");
const QString kEpicIconFolder = QStringLiteral("epic");
const QString kEpicLaunchTemplate =
    QStringLiteral("com.epicgames.launcher://apps/%1?action=launch&silent=true");

[[noreturn]] void failEpicScan(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

void logError(const QString &message) {
    log.e(kWindowsEpicGamesTag, QStringLiteral("_parseLauncherInstalledDat Error: ") + message);
}

// The bytes of a launcher file; nothing, with the reason logged, for a file that cannot be read
// or is too large.
std::optional<QByteArray> readLauncherFile(const QString &path, qint64 maxBytes) {
    QString error;
    std::optional<QByteArray> bytes = readFileBounded(path, maxBytes, &error);
    if (!bytes) {
        logError(QStringLiteral("%1: %2").arg(path, error));
    }
    return bytes;
}

// The JSON object in a launcher file's bytes; nothing, with the reason logged, for bytes that
// hold no object. Empty bytes are nothing without a log line.
std::optional<QJsonObject> jsonObject(const QString &path, const QByteArray &bytes) {
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (!document.isObject()) {
        logError(QStringLiteral("%1: not a JSON object (%2 at offset %3)")
                     .arg(path, parseError.errorString())
                     .arg(parseError.offset));
        return std::nullopt;
    }
    return document.object();
}

QString requiredText(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) {
        failEpicScan(QStringLiteral("\"%1\" is missing or not text").arg(key));
    }
    return value.toString();
}

// The manifest folder, listed once; each manifest is read at most once and taken by at most one
// installation. Only what the launcher writes is read: files named "*.item", a bounded number of
// them, each and all together within their size limits. Of each manifest only the text fields
// the library uses are kept, so a scan holds one parsed document at a time.
class ManifestFolder {
public:
    explicit ManifestFolder(const QString &dir) {
        QDirIterator entries(dir, {QStringLiteral("*.item")}, QDir::Files | QDir::Hidden | QDir::System);
        QStringList paths;
        while (entries.hasNext()) {
            if (paths.size() == launcher_limits::epicManifestCount) {
                logError(QStringLiteral("%1: more than %2 manifests, the rest are not read")
                             .arg(dir)
                             .arg(launcher_limits::epicManifestCount));
                break;
            }
            paths.append(entries.next());
        }
        std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
            const int order = a.compare(b, Qt::CaseInsensitive);
            return order != 0 ? order < 0 : a < b;
        });
        for (const QString &path : paths) {
            m_manifests.push_back({path, false, false, std::nullopt});
        }
    }

    // The first manifest not yet taken whose "AppName" is appName.
    std::optional<QJsonObject> take(const QString &appName) {
        for (Manifest &manifest : m_manifests) {
            if (manifest.taken) {
                continue;
            }
            if (!manifest.loaded) {
                manifest.fields = load(manifest.path);
                manifest.loaded = true;
            }
            if (manifest.fields && manifest.fields->value(QStringLiteral("AppName")).toString() == appName) {
                manifest.taken = true;
                return manifest.fields;
            }
        }
        return std::nullopt;
    }

private:
    struct Manifest {
        QString path;
        bool loaded = false;
        bool taken = false;
        std::optional<QJsonObject> fields;
    };

    // The used fields of a manifest; nothing for one that cannot be read, is over the limits or
    // has no text "AppName" (it can match no installation).
    std::optional<QJsonObject> load(const QString &path) {
        if (m_bytesLeft <= 0) {
            return std::nullopt;
        }
        const std::optional<QByteArray> bytes =
            readLauncherFile(path, std::min(launcher_limits::epicManifestBytes, m_bytesLeft));
        if (!bytes) {
            return std::nullopt;
        }
        m_bytesLeft -= bytes->size();
        const std::optional<QJsonObject> json = jsonObject(path, *bytes);
        if (json && !json->value(QStringLiteral("AppName")).isString()) {
            logError(QStringLiteral("%1: \"AppName\" is missing or not text").arg(path));
            return std::nullopt;
        }
        return json ? std::optional(usedFields(*json)) : std::nullopt;
    }

    // The text values of the keys the library reads, as strings of their own: a value taken
    // from the parsed document would keep the whole document alive.
    static QJsonObject usedFields(const QJsonObject &manifest) {
        QJsonObject fields;
        for (const QString &key : {QStringLiteral("AppName"), QStringLiteral("InstallLocation"),
                                   QStringLiteral("LaunchExecutable"), QStringLiteral("DisplayName")}) {
            const QJsonValue value = manifest.value(key);
            if (value.isString()) {
                fields.insert(key, value.toString());
            }
        }
        return fields;
    }

    std::vector<Manifest> m_manifests;
    qint64 m_bytesLeft = launcher_limits::epicManifestsBytes;
};

// The record of one installation, or nothing when it is incomplete, has no manifest, or its
// game is not on disk. Throws for data of the wrong form and for an icon that cannot be written.
std::optional<LocalApp> parseInstallation(const QJsonValue &item, ManifestFolder &manifests) {
    if (!item.isObject()) {
        failEpicScan(QStringLiteral("an installation that is not an object"));
    }
    const QJsonObject install = item.toObject();
    const QString namespaceId = requiredText(install, QStringLiteral("NamespaceId"));
    const QString itemId = requiredText(install, QStringLiteral("ItemId"));
    const QString artifactId = requiredText(install, QStringLiteral("ArtifactId"));
    const QString appName = requiredText(install, QStringLiteral("AppName"));
    const QString appVersion = requiredText(install, QStringLiteral("AppVersion"));
    if (namespaceId.isEmpty() || itemId.isEmpty() || artifactId.isEmpty() || appName.isEmpty()) {
        log.w(kWindowsEpicGamesTag, "invalid install item");
        return std::nullopt;
    }
    const QString launchId =
        namespaceId + QStringLiteral("%3A") + itemId + QStringLiteral("%3A") + artifactId;
    log.v(kWindowsEpicGamesTag, QStringLiteral("get ") + launchId);

    const std::optional<QJsonObject> manifest = manifests.take(appName);
    if (!manifest) {
        return std::nullopt;
    }
    const QString installLocation = requiredText(*manifest, QStringLiteral("InstallLocation"));
    const QString launchExecutable = requiredText(*manifest, QStringLiteral("LaunchExecutable"));
    const QString displayName = requiredText(*manifest, QStringLiteral("DisplayName"));
    const QString exePath = installLocation + QLatin1Char('\\') + launchExecutable;
    const QString hostFolder = launcherHostPath(installLocation);
    const QString hostExe = launcherHostPath(exePath);
    const bool folderExists = !hostFolder.isEmpty() && QFileInfo(hostFolder).isDir();
    const bool exeExists = !hostExe.isEmpty() && QFileInfo(hostExe).isFile();
    log.d(kWindowsEpicGamesTag,
          QStringLiteral("epic game %1, exePath %2 exist %3, installLocation %4 exist %5")
              .arg(displayName, exePath, exeExists ? QStringLiteral("true") : QStringLiteral("false"),
                   installLocation, folderExists ? QStringLiteral("true") : QStringLiteral("false")));
    if (!folderExists || !exeExists) {
        return std::nullopt;
    }

    QString error;
    const std::optional<LauncherIcon> icon =
        writeLauncherIcon(kEpicIconFolder, displayName, artifactId, hostExe, &error);
    if (!icon) {
        failEpicScan(error);
    }
    LocalApp app(artifactId, displayName, appVersion);
    app.platformType = 4;
    app.iconPath = icon->path;
    app.smallIcon = icon->smallIcon;
    app.installPath = hostFolder;
    app.exeBaseName = exeBaseName(exePath);
    app.select = true;
    app.addTimeMillis = QDateTime::currentMSecsSinceEpoch();
    app.launchCmd = launchAddress(kEpicLaunchTemplate, launchId);
    return app;
}

// Everything the Epic Games launcher lists as installed; runs on the scan worker.
QList<LocalApp> scanEpicInstallList() {
    if (!WindowsAPI::isEpicInstalled()) {
        return {};
    }
    const QString programData = WindowsAPI::getProgramDataPath();
    const QString manifests = WindowsEpicGames::manifestDir(programData);
    const QString installList = WindowsEpicGames::installListPath(programData);
    if (!QFileInfo(installList).isFile() || !QFileInfo(manifests).isDir()) {
        log.w(kWindowsEpicGamesTag, "installdat miss or manifest miss");
        return {};
    }
    log.d(kWindowsEpicGamesTag, QStringLiteral("installdat dir=%1 dat=%2").arg(manifests, installList));
    WindowsUtils::createDirectoryIfNotExists(kEpicIconFolder);
    return WindowsEpicGames::_parseLauncherInstalledDat(installList, manifests);
}

} // namespace

WindowsEpicGames &WindowsEpicGames::getInstance() {
    static auto *instance = new WindowsEpicGames();
    return *instance;
}

QString WindowsEpicGames::manifestDir(const QString &programData) {
    return programData + QStringLiteral("/Epic/EpicGamesLauncher/Data/Manifests");
}

QString WindowsEpicGames::installListPath(const QString &programData) {
    return programData + QStringLiteral("/Epic/UnrealEngineLauncher/LauncherInstalled.dat");
}

QCoro::Task<QList<LocalApp>> WindowsEpicGames::scanLocalApps() {
    // The launcher's files and the games' icons are read on a worker; the UI thread only awaits
    // the records.
    const QString worker = sameLogAsCaller();
    co_return co_await _compute([](int) { return scanEpicInstallList(); }, 0, worker);
}

QList<LocalApp> WindowsEpicGames::_parseLauncherInstalledDat(const QString &installList,
                                                             const QString &manifests) {
    QList<LocalApp> apps;
    const std::optional<QByteArray> bytes =
        readLauncherFile(installList, launcher_limits::epicInstallListBytes);
    const std::optional<QJsonObject> list = bytes ? jsonObject(installList, *bytes) : std::nullopt;
    if (!list) {
        return apps;
    }
    const QJsonValue installations = list->value(QStringLiteral("InstallationList"));
    if (!installations.isArray()) {
        logError(QStringLiteral("\"InstallationList\" is missing or not a list"));
        return apps;
    }
    log.d(kWindowsEpicGamesTag,
          QStringLiteral("_parseLauncherInstalledDat installList ") +
              QString::fromUtf8(QJsonDocument(installations.toArray()).toJson(QJsonDocument::Compact)));

    ManifestFolder folder(manifests);
    const QJsonArray items = installations.toArray();
    for (qsizetype index = 0; index < items.size(); ++index) {
        // One bad installation costs only its own game.
        try {
            if (auto app = parseInstallation(items.at(index), folder)) {
                apps.append(std::move(*app));
            }
        } catch (const std::exception &error) {
            logError(QStringLiteral("installation %1: %2").arg(index).arg(QString::fromUtf8(error.what())));
        }
    }
    log.d(kWindowsEpicGamesTag, "_parseLauncherInstalledDat finish");
    return apps;
}

} // namespace stelo

#pragma once

// A generated Steam install for the benchmarks: 2,000 app manifests in 4 libraries of a
// throw-away prefix (which becomes WINEPREFIX), half the games with cached artwork.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace stelo::bench {

constexpr int kLibraries = 4;
constexpr int kManifestsPerLibrary = 500;

inline void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(content);
}

inline QByteArray manifest(int appId, const QString &name) {
    return QStringLiteral(
               "\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"universe\"\t\t\"1\"\n"
               "\t\"LauncherPath\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\\\\steam.exe\"\n"
               "\t\"name\"\t\t\"%2\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"%2\"\n"
               "\t\"LastUpdated\"\t\t\"1700000000\"\n\t\"SizeOnDisk\"\t\t\"1843200000\"\n"
               "\t\"buildid\"\t\t\"12345678\"\n\t\"InstalledDepots\"\n\t{\n\t\t\"%3\"\n\t\t{\n"
               "\t\t\t\"manifest\"\t\t\"1234567890123456789\"\n\t\t\t\"size\"\t\t\"1843200000\"\n\t\t}\n"
               "\t}\n\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n}\n")
        .arg(appId)
        .arg(name)
        .arg(appId + 1)
        .toUtf8();
}

// A prefix with Steam in C:\Program Files (x86)\Steam and libraries in C:\Games\Library<n>.
class GeneratedSteam {
public:
    GeneratedSteam() {
        qputenv("WINEPREFIX", m_dir.path().toUtf8());
        const QString steam = m_dir.path() + QStringLiteral("/drive_c/Program Files (x86)/Steam");
        writeFile(m_dir.path() + QStringLiteral("/user.reg"),
                  "WINE REGISTRY Version 2\n\n[Software\\\\Valve\\\\Steam] 1700000000\n"
                  "\"SteamExe\"=\"c:/program files (x86)/steam/steam.exe\"\n"
                  "\"SteamPath\"=\"c:/program files (x86)/steam\"\n");
        writeFile(steam + QStringLiteral("/steam.exe"), "MZ");
        QByteArray folders = "\"libraryfolders\"\n{\n";
        for (int library = 0; library < kLibraries; ++library) {
            const QString windowsPath = library == 0
                                            ? QStringLiteral("C:\\\\Program Files (x86)\\\\Steam")
                                            : QStringLiteral("C:\\\\Games\\\\Library%1").arg(library);
            const QString hostPath =
                library == 0 ? steam : m_dir.path() + QStringLiteral("/drive_c/Games/Library%1").arg(library);
            folders += QStringLiteral("\t\"%1\"\n\t{\n\t\t\"path\"\t\t\"%2\"\n\t\t\"label\"\t\t\"\"\n\t}\n")
                           .arg(library)
                           .arg(windowsPath)
                           .toUtf8();
            for (int i = 0; i < kManifestsPerLibrary; ++i) {
                const int appId = 100000 + library * kManifestsPerLibrary + i;
                const QString name = QStringLiteral("Generated Game %1").arg(appId);
                writeFile(hostPath + QStringLiteral("/steamapps/appmanifest_%1.acf").arg(appId),
                          manifest(appId, name));
                QDir().mkpath(hostPath + QStringLiteral("/steamapps/common/") + name);
                if (appId % 2 == 0) {
                    for (const char *suffix :
                         {"_library_600x900.jpg", "_library_hero.jpg", "_header.jpg", "_icon.jpg"}) {
                        writeFile(steam + QStringLiteral("/appcache/librarycache/%1%2")
                                              .arg(appId)
                                              .arg(QLatin1String(suffix)),
                                  "jpg");
                    }
                }
            }
        }
        writeFile(steam + QStringLiteral("/steamapps/libraryfolders.vdf"), folders + "}\n");
    }

    // Evicts the install from the page cache: the whole cache when the process may drop it,
    // else the files' data (directory entries stay cached). True for the whole cache.
    bool dropCaches() const {
        sync();
        QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
        if (control.open(QIODevice::WriteOnly) && control.write("3\n") == 2) {
            return true;
        }
        QDirIterator files(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const int fd = ::open(QFile::encodeName(files.next()).constData(), O_RDONLY);
            if (fd >= 0) {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            }
        }
        return false;
    }

    QString root() const { return m_dir.path(); }

    // One more installed game in the first library, so that the next scan differs.
    void addGame(int appId) const {
        const QString steam = m_dir.path() + QStringLiteral("/drive_c/Program Files (x86)/Steam");
        const QString name = QStringLiteral("Generated Game %1").arg(appId);
        writeFile(steam + QStringLiteral("/steamapps/appmanifest_%1.acf").arg(appId), manifest(appId, name));
        QDir().mkpath(steam + QStringLiteral("/steamapps/common/") + name);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace stelo::bench

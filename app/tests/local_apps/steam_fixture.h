#pragma once

// A Steam install inside a temporary prefix: the registry values Steam writes, its
// libraryfolders.vdf, app manifests with their install folders, and cached artwork.

#include "support/temp_prefix.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace stelo::test {

class SteamFixture {
public:
    // Steam in "C:\Program Files (x86)\Steam"; the registry spells it as Steam does, in lower
    // case with forward slashes.
    explicit SteamFixture(TempPrefix &prefix)
        : m_prefix(prefix) {
        m_prefix.writeFile(QStringLiteral("drive_c/Program Files (x86)/Steam/steam.exe"), "MZ");
        writeRegistry(QStringLiteral("c:/program files (x86)/steam"));
    }

    void writeRegistry(const QString &steamPath) const {
        m_prefix.writeFile(
            QStringLiteral("user.reg"),
            QStringLiteral("WINE REGISTRY Version 2\n\n[Software\\\\Valve\\\\Steam] 1700000000\n"
                           "\"SteamExe\"=\"c:/program files (x86)/steam/steam.exe\"\n"
                           "\"SteamPath\"=\"%1\"\n")
                .arg(steamPath)
                .toUtf8());
    }

    // The Steam folder on the host.
    QString steamDir() const { return m_prefix.driveC() + QStringLiteral("/Program Files (x86)/Steam"); }

    // Drive D: as a folder beside drive C:, linked from dosdevices like a prefix's other drives.
    QString addDriveD() const {
        const QString target = m_prefix.root() + QStringLiteral("/drive_d");
        QDir().mkpath(target);
        QDir().mkpath(m_prefix.root() + QStringLiteral("/dosdevices"));
        QFile::link(QStringLiteral("../drive_d"), m_prefix.root() + QStringLiteral("/dosdevices/d:"));
        return target;
    }

    // libraryfolders.vdf in the modern form: the given entries inside its top-level section.
    void writeLibraryFolders(const QStringList &entries) const {
        writeText(steamDir() + QStringLiteral("/steamapps/libraryfolders.vdf"),
                  QStringLiteral("\"libraryfolders\"\n{\n") + entries.join(QString()) +
                      QStringLiteral("}\n"));
    }

    // One library entry with its Windows path as the file writes it (backslashes doubled).
    static QString library(int index, const QString &path) {
        return QStringLiteral("\t\"%1\"\n\t{\n\t\t\"path\"\t\t\"%2\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n"
                              "\t\t{\n\t\t\t\"570\"\t\t\"1024\"\n\t\t}\n\t}\n")
            .arg(index)
            .arg(path);
    }

    static QString manifest(const QString &appId, const QString &name, const QString &installDir) {
        return QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"universe\"\t\t\"1\"\n"
                              "\t\"name\"\t\t\"%2\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"%3\"\n"
                              "\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n}\n")
            .arg(appId, name, installDir);
    }

    // A manifest whose sections nest levels deep, and whose braces are all closed when closed is
    // true.
    static QString nestedManifest(int levels, bool closed = true) {
        QString text;
        text.reserve(levels * 12);
        for (int i = 0; i < levels; ++i) {
            text += QStringLiteral("\"a\"\n{\n");
        }
        if (closed) {
            text += QStringLiteral("}\n").repeated(levels);
        }
        return text;
    }

    // Grows or cuts the file to size bytes; a grown file ends in NUL bytes without taking disk space.
    static void resizeFile(const QString &path, qint64 size) { QFile(path).resize(size); }

    // appmanifest_<fileId>.acf in libraryDir/steamapps; the install folder is made unless
    // installFolder is empty.
    void writeManifest(const QString &libraryDir, const QString &fileId, const QString &text,
                       const QString &installFolder = {}) const {
        writeText(libraryDir + QStringLiteral("/steamapps/appmanifest_%1.acf").arg(fileId), text);
        if (!installFolder.isEmpty()) {
            QDir().mkpath(libraryDir + QStringLiteral("/steamapps/common/") + installFolder);
        }
    }

    QString writeArtwork(const QString &fileName) const {
        const QString path = steamDir() + QStringLiteral("/appcache/librarycache/") + fileName;
        writeText(path, QStringLiteral("jpg"));
        return path;
    }

    static void writeText(const QString &path, const QString &text) {
        QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(text.toUtf8());
        }
    }

private:
    TempPrefix &m_prefix;
};

} // namespace stelo::test

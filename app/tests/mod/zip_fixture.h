#pragma once

// ZIP archives written entry by entry with QuaZip's low-level API, so a test can put any name
// (climbing, absolute, a drive) or a symbolic link into an archive.

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace stelo::test {

struct ZipEntry {
    QString name;
    QByteArray data;
    bool symlink = false;
};

// method is the compression of every entry: Z_DEFLATED, or 0 to store them (an archive of
// thousands of small files is written many times faster so).
inline bool writeZip(const QString &path, const QList<ZipEntry> &entries, int method = Z_DEFLATED) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) {
        return false;
    }
    for (const ZipEntry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        info.externalAttr = entry.symlink ? (0120777u << 16) : (0100644u << 16);
        if (entry.name.endsWith(QLatin1Char('/'))) {
            info.externalAttr = (040755u << 16) | 0x10;
        }
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, method) ||
            file.write(entry.data) != entry.data.size()) {
            return false;
        }
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// The archive of a typical mod: the loader DLL, a shader folder with files and an add-on.
inline QList<ZipEntry> typicalModEntries() {
    return {{QStringLiteral("dxgi.dll"), QByteArray("MZ mod loader")},
            {QStringLiteral("reshade-shaders/"), {}},
            {QStringLiteral("reshade-shaders/Shaders/depth.fx"), QByteArray("float4 depth;")},
            {QStringLiteral("reshade-shaders/Textures/mask.png"), QByteArray("png")},
            {QStringLiteral("addon/"), {}},
            {QStringLiteral("addon/x.addon"), QByteArray("addon bytes")}};
}

// The bytes of the archive's files, each once per entry, folders left out.
inline QList<QByteArray> fileEntryBytes(const QList<ZipEntry> &entries) {
    QList<QByteArray> bytes;
    for (const ZipEntry &entry : entries) {
        if (!entry.data.isEmpty()) {
            bytes.append(entry.data);
        }
    }
    return bytes;
}

} // namespace stelo::test

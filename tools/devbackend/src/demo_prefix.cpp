#include "demo_prefix.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace stelo::devbackend {
namespace {

const QString kSource = QStringLiteral(":/devbackend/demo/prefix");
const QString kGameList = QStringLiteral(":/devbackend/demo/roaming/vortia_list.json");

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

void copyFile(const QString &source, const QString &target) {
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        fail(QStringLiteral("cannot create the folder of ") + target);
    }
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(in.readAll()) != in.size()) {
        fail(QStringLiteral("cannot write ") + target);
    }
}

// dosdevices/<letter>: pointing at the drive's folder, as a prefix keeps its drives.
void linkDrive(const QString &root, char letter, const QString &folder) {
    const QString devices = root + QStringLiteral("/dosdevices");
    const QString link = devices + QLatin1Char('/') + QLatin1Char(letter) + QLatin1Char(':');
    QFile::remove(link);
    if (!QDir().mkpath(devices) || !QFile::link(QStringLiteral("../") + folder, link)) {
        fail(QStringLiteral("cannot link ") + link);
    }
}

} // namespace

void DemoPrefix::write(const QString &root) {
    QDirIterator files(kSource, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        copyFile(source, root + source.mid(kSource.size()));
    }
    linkDrive(root, 'c', QStringLiteral("drive_c"));
    linkDrive(root, 'd', QStringLiteral("drive_d"));
}

void DemoPrefix::writeGameList(const QString &supportDir) {
    copyFile(kGameList, supportDir + QStringLiteral("/vortia_list.json"));
}

} // namespace stelo::devbackend

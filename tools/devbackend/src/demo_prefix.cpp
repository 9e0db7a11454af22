#include "demo_prefix.h"

#include "demo_files.h"

#include <QDir>
#include <QFile>

namespace stelo::devbackend {
namespace {

const QString kSource = QStringLiteral(":/devbackend/demo/prefix");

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
    copyResourceTree(kSource, root);
    linkDrive(root, 'c', QStringLiteral("drive_c"));
    linkDrive(root, 'd', QStringLiteral("drive_d"));
}

} // namespace stelo::devbackend

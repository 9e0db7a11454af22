#include "demo_prefix.h"

#include "demo_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace stelo::devbackend {
namespace {

const QString kSource = QStringLiteral(":/devbackend/demo/prefix");
const QString kGameList = QStringLiteral(":/devbackend/demo/roaming/vortia_list.json");

// dosdevices/<letter>: pointing at the drive's folder, as a prefix keeps its drives. A drive
// the prefix already has stays where it points.
void linkDrive(const QString &root, char letter, const QString &folder) {
    const QString devices = root + QStringLiteral("/dosdevices");
    const QString link = devices + QLatin1Char('/') + QLatin1Char(letter) + QLatin1Char(':');
    const QFileInfo existing(link);
    if (existing.exists() || existing.isSymLink()) {
        return;
    }
    if (!QDir().mkpath(devices) || !QFile::link(QStringLiteral("../") + folder, link)) {
        fail(QStringLiteral("cannot link ") + link);
    }
}

} // namespace

void DemoPrefix::write(const QString &root) {
    copyMissingResourceTree(kSource, root);
    linkDrive(root, 'c', QStringLiteral("drive_c"));
    linkDrive(root, 'd', QStringLiteral("drive_d"));
}

void DemoPrefix::writeGameList(const QString &supportDir) {
    copyDemoFileIfMissing(kGameList, supportDir, QStringLiteral("vortia_list.json"));
}

} // namespace stelo::devbackend

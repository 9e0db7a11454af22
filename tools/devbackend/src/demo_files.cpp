/*
 * Writes demo files to disk from compiled-in resources. writeDemoFile is the one writing step,
 * copyDemoFile reads a source and hands its bytes to it, and the two tree walkers call a copy for
 * each file below a resource folder. Every failure is raised through fail as std::runtime_error.
 */
#include "demo_files.h"

#include "utils/windows/host_path.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace stelo::devbackend {

void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

void writeDemoFile(const QString &path, const QByteArray &content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        fail(QStringLiteral("cannot create the folder of ") + path);
    }
    QSaveFile out(path);
    // The checks short-circuit, so commit is only reached after a full write. An uncommitted
    // QSaveFile discards its temporary file, which leaves any earlier file at path unchanged.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        fail(QStringLiteral("cannot write ") + path);
    }
}

void copyDemoFile(const QString &source, const QString &target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read ") + source);
    }
    writeDemoFile(target, in.readAll());
}

void copyResourceTree(const QString &source, const QString &root) {
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        copyDemoFile(path, root + path.mid(source.size()));
    }
}

bool copyDemoFileIfMissing(const QString &source, const QString &folder, const QString &windowsName) {
    const std::optional<QString> target = resolveWindowsName(folder, windowsName);
    if (!target) {
        fail(QStringLiteral("the demo file name %1 leaves %2").arg(windowsName, folder));
    }
    const QFileInfo existing(*target);
    // isSymLink also catches a link whose target is missing, which exists() reports as absent, so
    // such a link is kept and not overwritten.
    if (existing.exists() || existing.isSymLink()) {
        return false;
    }
    copyDemoFile(source, *target);
    return true;
}

void copyMissingResourceTree(const QString &source, const QString &root) {
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The +1 drops the slash after source, giving a relative name. copyResourceTree keeps that
        // slash and joins by plain concatenation instead.
        copyDemoFileIfMissing(path, root, path.mid(source.size() + 1));
    }
}

} // namespace stelo::devbackend

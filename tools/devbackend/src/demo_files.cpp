#include "demo_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace stelo::devbackend {

void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

void writeDemoFile(const QString &path, const QByteArray &content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        fail(QStringLiteral("cannot create the folder of ") + path);
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size()) {
        fail(QStringLiteral("cannot write ") + path);
    }
}

void copyResourceTree(const QString &source, const QString &root) {
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot read ") + path);
        }
        writeDemoFile(root + path.mid(source.size()), in.readAll());
    }
}

} // namespace stelo::devbackend

#pragma once

// What the update tests share: a preferences store in a temporary prefix, a module installed
// at its path in that prefix from a PE fixture, offers, and a recording download service.

#include "manager/business/beans/query_ota.h"
#include "utils/download/download_service.h"
#include "utils/sp/sp_util.h"
#include "utils/windows/windows_utils.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/sleeping_process.h"
#include "support/temp_log_folder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace stelo::test {

inline QByteArray peFixture(const char *name) {
    QFile file(QStringLiteral(STELO_PE_FIXTURE_DIR "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// version64.exe carries 2.3.4.5, version32.exe 1.0.10.0.
inline const QString kDepthExe = QStringLiteral("drive_c/Program Files/Stereo Forge/Stereo Forge.exe");

inline OTAInfo offer(ModuleType type, const QString &version, bool force = false, QString md5 = QString(),
                     qint64 size = 0) {
    OTAInfo info;
    info.moduleType = type;
    info.version = version;
    info.url = QStringLiteral("http://127.0.0.1:1/ota/") + version + QStringLiteral(".exe");
    info.md5 = std::move(md5);
    info.size = size;
    info.isForce = force;
    info.fileName = QStringLiteral("setup_") + version + QStringLiteral(".exe");
    return info;
}

// An offer whose file is content: its MD5 and size.
inline OTAInfo offerOfContent(ModuleType type, const QString &version, const QByteArray &content,
                              bool force = false) {
    return offer(type, version, force,
                 QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()),
                 content.size());
}

// A download service that only records what it was asked.
class RecordingDownloads : public DownloadService {
public:
    bool enqueue(const DownloadTask &task) override {
        calls << QStringLiteral("enqueue ") + task.taskId;
        tasks << task;
        return true;
    }
    bool pause(const DownloadTask &task) override {
        calls << QStringLiteral("pause ") + task.taskId;
        return true;
    }
    bool resume(const DownloadTask &task) override {
        calls << QStringLiteral("resume ") + task.taskId;
        return resumable;
    }
    bool cancel(const DownloadTask &task) override {
        calls << QStringLiteral("cancel ") + task.taskId;
        return true;
    }

    QStringList calls;
    QList<DownloadTask> tasks;
    bool resumable = false;
};

// A real process that works in a folder, as an installer started there does, until it is ended.
class ProcessIn : public SleepingProcess {
public:
    explicit ProcessIn(const QString &folder)
        : SleepingProcess({folder}) {}
};

// A temporary prefix with its log folder and an open preferences store.
class OtaPrefix {
public:
    OtaPrefix() {
        // The running processes are the machine's own: installers run as real processes.
        QDir().mkpath(logs.prefix().sysroot());
        QFile::link(QStringLiteral("/proc"), logs.prefix().sysroot() + QStringLiteral("/proc"));
        await(store->init());
    }

    void installDepth(const char *fixture) { logs.prefix().writeFile(kDepthExe, peFixture(fixture)); }
    QString otaDir() const { return WindowsUtils::getOwnDataDir(QStringLiteral("ota")); }
    // Each module downloads into a folder named after it.
    QString moduleDir(ModuleType type) const { return otaDir() + QLatin1Char('/') + moduleTypeName(type); }
    QString otaFile(ModuleType type, const QString &name) const {
        return moduleDir(type) + QLatin1Char('/') + name;
    }
    // Where installs put the copies they run, one folder each.
    QString installersDir() const { return otaDir() + QStringLiteral("/installers"); }
    // Writes a file of the given content as the module's download; returns its path.
    QString writeOtaFile(ModuleType type, const QString &name, const QByteArray &content) const {
        QDir().mkpath(moduleDir(type));
        QFile file(otaFile(type, name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

    TempLogFolder logs;
    std::unique_ptr<SpUtil> store = std::make_unique<SpUtil>();
};

} // namespace stelo::test

#pragma once

// A disk whose file system keeps no birth times and gives a freed inode number to the next new
// file at once, as the FAT, exFAT, NTFS-3G and NFS disks that game libraries often live on do:
// an ext4 image made with 128-byte inodes, loop-mounted on a folder in a mount namespace of the
// calling thread's own (see SmallDisk), so that nothing outside the test program sees it. Making
// it needs mkfs.ext4 and CAP_SYS_ADMIN: where it cannot be made, mounted() is false and
// whyNot() says why, for the test to report as it skips.

#include "support/owned_process.h"
#include "support/small_disk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/mount.h>

namespace stelo::test {

class DiskWithoutBirthTimes {
public:
    // image is the file that holds the disk; folder is where it is mounted.
    DiskWithoutBirthTimes(const QString &image, const QString &folder)
        : m_folder(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(kBytes)) {
            m_whyNot = QStringLiteral("no room for the disk image ") + image;
            return;
        }
        file.close();
        if (!run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"),
                                               QStringLiteral("-I"), QStringLiteral("128"), image})) {
            return;
        }
        if (!enterOwnMountNamespace()) {
            m_whyNot = QStringLiteral("no mount namespace of our own (it needs CAP_SYS_ADMIN)");
            return;
        }
        m_mounted =
            run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, folder});
    }
    DiskWithoutBirthTimes(const DiskWithoutBirthTimes &) = delete;
    DiskWithoutBirthTimes &operator=(const DiskWithoutBirthTimes &) = delete;
    ~DiskWithoutBirthTimes() {
        if (m_mounted) {
            ::umount2(m_folder.constData(), MNT_DETACH);
        }
    }

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }

private:
    static constexpr qint64 kBytes = 32 * 1024 * 1024;

    // Runs a program in this thread's mount namespace; whyNot says how it failed.
    bool run(const QString &program, const QStringList &arguments) {
        OwnedProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool done = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                          process.exitCode() == 0;
        if (!done) {
            m_whyNot = QStringLiteral("%1 failed: %2 %3")
                           .arg(program, process.errorString(), QString::fromLocal8Bit(process.readAll()));
        }
        return done;
    }

    QByteArray m_folder;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace stelo::test

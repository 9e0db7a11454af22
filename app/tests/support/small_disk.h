#pragma once

// A small disk on a folder, for the tests of a full disk: a tmpfs of the given size, mounted in
// a mount namespace of the calling thread's own, so that no other process ever sees it and it
// goes with the test program. Threads the calling thread starts afterwards (the workers) see it;
// threads that ran before do not. Mounting needs CAP_SYS_ADMIN: where the test may not mount,
// mounted() is false and the test takes its other way to a full disk. The folder is unmounted
// when the guard goes; the thread keeps its own namespace, which then shows the same mounts.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace stelo::test {

// Moves the calling thread into a mount namespace of its own whose mounts reach nothing outside
// it; false where it may not.
inline bool enterOwnMountNamespace() {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

class SmallDisk {
public:
    SmallDisk(const QString &folder, qint64 bytes)
        : m_folder(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        m_mounted =
            enterOwnMountNamespace() && ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                                                sizeOption(bytes).constData()) == 0;
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    ~SmallDisk() {
        if (m_mounted) {
            ::umount2(m_folder.constData(), MNT_DETACH);
        }
    }

    bool mounted() const { return m_mounted; }

    // Gives the disk another size, keeping what it holds.
    bool resize(qint64 bytes) {
        return m_mounted && ::mount(nullptr, m_folder.constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                                    sizeOption(bytes).constData()) == 0;
    }

    // Leaves no room on the disk: its size becomes what it holds (never nothing, which tmpfs
    // takes for no limit).
    bool fill() {
        struct statvfs disk {};
        return m_mounted && ::statvfs(m_folder.constData(), &disk) == 0 && disk.f_blocks > disk.f_bfree &&
               resize(static_cast<qint64>(disk.f_blocks - disk.f_bfree) * static_cast<qint64>(disk.f_frsize));
    }

private:
    static QByteArray sizeOption(qint64 bytes) { return "size=" + QByteArray::number(bytes); }

    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace stelo::test

#pragma once

// A folder seen through overlayfs, as containers and image-based systems show a game library:
// what the test writes into lower() before mount() is the read-only layer, and every write through
// the mounted folder lands in an upper layer. A lower folder is copied up at the first write into
// it, and keeps its inode number while it gets a new birth time. Mounted in a mount namespace of
// the calling thread's own (see SmallDisk), so that nothing outside the test program sees it. It
// needs CAP_SYS_ADMIN and a kernel with overlayfs: where it cannot be mounted, mount() is false
// and whyNot() says why, for the test to report as it skips.

#include "support/small_disk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace stelo::test {

class OverlayFolder {
public:
    // The layers and the mounted folder ("merged") are made below layers.
    explicit OverlayFolder(const QString &layers)
        : m_layers(layers) {
        for (const char *name : {"lower", "upper", "work", "merged"}) {
            QDir().mkpath(m_layers + QLatin1Char('/') + QLatin1String(name));
        }
    }
    OverlayFolder(const OverlayFolder &) = delete;
    OverlayFolder &operator=(const OverlayFolder &) = delete;
    ~OverlayFolder() {
        if (m_mounted) {
            ::umount2(QFile::encodeName(merged()).constData(), MNT_DETACH);
        }
    }

    QString lower() const { return m_layers + QStringLiteral("/lower"); }
    QString merged() const { return m_layers + QStringLiteral("/merged"); }

    // Mounts the layers on merged(), once lower() holds what the test put there.
    bool mount() {
        if (!enterOwnMountNamespace()) {
            m_whyNot = QStringLiteral("no mount namespace of our own (it needs CAP_SYS_ADMIN)");
            return false;
        }
        const QByteArray options = QFile::encodeName(
            QStringLiteral("lowerdir=%1,upperdir=%2/upper,workdir=%2/work").arg(lower(), m_layers));
        m_mounted = ::mount("overlay", QFile::encodeName(merged()).constData(), "overlay", 0,
                            options.constData()) == 0;
        if (!m_mounted) {
            m_whyNot =
                QStringLiteral("mounting an overlay failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        }
        return m_mounted;
    }
    QString whyNot() const { return m_whyNot; }

private:
    QString m_layers;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace stelo::test

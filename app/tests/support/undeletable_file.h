#pragma once

// A file that cannot be deleted while the guard lives, as a DLL a running game holds on Windows.
// Its immutable attribute is set, which binds root as well; where the process may not set it,
// its folder loses write permission instead, which binds every other user. Both are put back.

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace stelo::test {

class UndeletableFile {
public:
    explicit UndeletableFile(const QString &path)
        : m_path(path)
        , m_folder(QFileInfo(path).path()) {
        m_immutable = setImmutable(true);
        if (!m_immutable) {
            m_permissions = QFile::permissions(m_folder);
            QFile::setPermissions(m_folder, m_permissions & ~(QFile::WriteOwner | QFile::WriteUser |
                                                              QFile::WriteGroup | QFile::WriteOther));
        }
    }
    ~UndeletableFile() {
        if (m_immutable) {
            setImmutable(false);
        } else {
            QFile::setPermissions(m_folder, m_permissions);
        }
    }
    UndeletableFile(const UndeletableFile &) = delete;
    UndeletableFile &operator=(const UndeletableFile &) = delete;

private:
    bool setImmutable(bool on) const {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        int flags = 0;
        bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return set;
    }

    QString m_path;
    QString m_folder;
    bool m_immutable = false;
    QFileDevice::Permissions m_permissions;
};

} // namespace stelo::test

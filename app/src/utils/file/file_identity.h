#pragma once

// A file is known by its device and inode, not by its name: by the time we act on what we read
// through a name, another file may have been renamed into its place, and that one is not ours to
// judge.

#include <QFileDevice>
#include <QString>

#include <sys/types.h>

#include <optional>

namespace stelo {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity &) const = default;
};

// The identity of the file an open device reads; nothing when it has no handle.
std::optional<FileIdentity> identityOfOpen(const QFileDevice &file);

// Removes path only while it still names the file known by identity (a link is never followed);
// true when that file is gone from the name. Whatever else stands there is kept.
bool removeIfSameFile(const QString &path, const FileIdentity &identity);

// The device, inode and (where the file system keeps it) birth time of the folder that path
// leads to, as one text; "" when no folder is there.
QString folderIdentityOf(const QString &path);

} // namespace stelo

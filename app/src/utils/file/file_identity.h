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

// Sets the times of the folder at path to now: a change of the folder itself that adds nothing to
// it. Overlayfs copies a lower folder up, with a new birth time, at the first change to it; an
// identity taken after this holds while we write into the folder. False when the times cannot be
// set.
bool touchFolder(const QString &path);

// Whether an identity tells its folder from every other folder that was or will be on its disk:
// it carries a birth time. File systems without one give a freed inode number to the next new
// folder at once, and some number their inodes anew at each mount.
bool identityTiesAlone(const QString &identity);

// What the identity of the folder standing at a recorded path says about it against the
// recorded one.
enum class FolderIdentityMatch { same, other, unknown };

// Same when the birth time is the recorded one; other when it differs; unknown when one of them
// has no birth time (or is ""), where nothing can be told. Device and inode are left out: the
// device number of a removable, network or FUSE disk changes from one mount to the next, and
// exFAT, vfat and CIFS without server inode numbers number a folder anew whenever they load it.
// A birth time that differs may still be the same folder: overlayfs gives a lower folder a new
// one when it copies it up at the first write into it.
FolderIdentityMatch matchFolderIdentity(const QString &recorded, const QString &current);

} // namespace stelo

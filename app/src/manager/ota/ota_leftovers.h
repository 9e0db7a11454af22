#pragma once

// What updates leave in the own "ota" folder, and when it goes.
//
// An install runs a copy of its installer from a folder of its own below "ota/installers",
// "<module>-XXXXXX". The application's own installer outlives the application, and a module's
// installer may outlive the install poll or the application, so a copy goes only once no running
// process uses its folder (see win32::foldersInUse); when the processes cannot all be read, it
// stays for a later start.
//
// Earlier versions of the application downloaded into the "ota" folder itself. A file there goes
// only when its name is one those versions wrote: the file of an offer stored for a module, with
// its ".part" and ".part.json", or a ".part.json" of the download's own form with the ".part"
// beside it. Whatever else stands there, and every folder, stays.
//
// All of this runs on the "otaChecker" worker and logs each file or folder it removes or keeps.

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace stelo {

class SpUtil;

// The folder that holds the installer copies.
QString installerCopiesDir();

// The plain file names of the offers stored for every module.
QStringList storedOfferFileNames(SpUtil &store);

// On a worker: removes the copies of the named module (of every module when it is empty) that
// no running process uses.
void sweepInstallerCopies(const QString &installersDir, const QString &module);

// On a new worker: removes the copies no running process uses and the files earlier versions
// downloaded into the "ota" folder itself. offeredNames: see storedOfferFileNames.
QCoro::Task<> sweepOtaLeftovers(QStringList offeredNames);

// Removes, on a new worker, the folder of an installer copy that never ran.
void removeInstallerCopy(const QString &copy);

// On a new worker: removes the folder of an installer copy unless a running process uses it,
// or may; true when it is gone.
QCoro::Task<bool> removeInstallerCopyIfUnused(QString copy);

} // namespace stelo

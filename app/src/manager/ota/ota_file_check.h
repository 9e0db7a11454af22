#pragma once

// The check of a downloaded update file: it exists, has the offered size and the offered MD5.
// It reads the whole file, so it runs on the worker "otaChecker".
//
// Each module's files lie in a folder of its own, named after the module that owns them and
// never after a name the server chose: two modules may offer files of the same name. An install
// runs a copy that the check itself wrote and hashed, in a folder of that install alone, so a
// file replaced after the check never runs in its place.

#include "manager/business/beans/query_ota.h"
#include "utils/struct/module_type.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace stelo {

// The own "ota" folder's sub-folder of the module's downloads.
QString otaModuleFolder(ModuleType owner);

// Where the module's file of an offer lies: the module's folder and the offer's file name; none
// when the file name is not a plain name.
std::optional<QString> otaFilePath(ModuleType owner, const OTAInfo &info);

// The same file on offer: file name, version, MD5 and size; false when there is no offer.
bool sameOffer(const std::optional<OTAInfo> &held, const OTAInfo &offer);

// On the worker: the offer as JSON text with file_name holding the full path. A file that does
// not match is deleted.
bool checkOtaFileOnWorker(const QString &offerJson);

// Runs the check of the module's file of an offer on a new "otaChecker" worker.
QCoro::Task<bool> checkOtaFileInBackground(ModuleType owner, OTAInfo info);

// On a new "otaChecker" worker: copies the module's file of an offer into a new folder of its
// own while hashing the bytes written, and gives the copy's path when they are the offered ones.
// A downloaded file that does not match is deleted, as the check deletes it. sweepStale first
// removes the copies earlier installs of the module left behind.
QCoro::Task<std::optional<QString>> copyInstallerInBackground(ModuleType owner, OTAInfo info,
                                                              bool sweepStale);

// Removes, on a worker, the folder of an installer copy and whatever its installer left there.
void removeInstallerCopy(const QString &copy);

} // namespace stelo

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

#include <QByteArrayView>
#include <QCoroTask>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>

namespace stelo {

// The own data folder's sub-folder of the updates, and the worker that checks, copies and sweeps
// their files.
inline const QString kOtaFolder = QStringLiteral("ota");
inline const QString kOtaCheckWorker = QStringLiteral("otaChecker");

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

// What making the copy an install runs came to: the copy, a downloaded file that is missing,
// unreadable or not the offered one, or a copy that could not be written (a full disk), which
// says nothing against the download.
struct InstallerCopy {
    enum class Result { copied, invalidFile, notWritten };

    Result result = Result::invalidFile;
    // The copy's path, when copied.
    QString path;
};

// Writes bytes to the copy being made; gives the error text when not all of them were written.
// Tests give one that fails as a full disk does.
using InstallerCopyWriter = std::function<std::optional<QString>(QFile &copy, QByteArrayView bytes)>;

// The writer of the application: the bytes go to the copy's file.
std::optional<QString> writeToCopy(QFile &copy, QByteArrayView bytes);

// On a new "otaChecker" worker: copies the module's file of an offer into a new folder of its
// own while hashing the bytes written, and gives the copy when they are the offered ones. A
// downloaded file that does not match is deleted, as the check deletes it; a copy that cannot be
// written is removed and the download kept. sweepStale first removes the copies of earlier
// installs of the module that no running process uses.
QCoro::Task<InstallerCopy> copyInstallerInBackground(ModuleType owner, OTAInfo info, bool sweepStale,
                                                     InstallerCopyWriter write = writeToCopy);

} // namespace stelo

#pragma once

// The check of a downloaded update file: it exists, has the offered size and the offered MD5.
// It reads the whole file, so it runs on the worker "otaChecker".

#include "manager/business/beans/query_ota.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace stelo {

// Where the file of an offer lies: the own "ota" folder and the offer's file name; none when the
// file name is not a plain name.
std::optional<QString> otaFilePath(const OTAInfo &info);

// The same file on offer: file name, version, MD5 and size; false when there is no offer.
bool sameOffer(const std::optional<OTAInfo> &held, const OTAInfo &offer);

// On the worker: the offer as JSON text with file_name holding the full path. A file that does
// not match is deleted.
bool checkOtaFileOnWorker(const QString &offerJson);

// Runs the check of an offer's file on a new "otaChecker" worker.
QCoro::Task<bool> checkOtaFileInBackground(OTAInfo info);

} // namespace stelo

#include "manager/ota/ota_file_check.h"

#include "manager/ota/ota_log_tag.h"
#include "utils/async/compute.h"
#include "utils/download/plain_file_name.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_utils.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>

#include <stdexcept>

namespace stelo {
namespace {

constexpr qint64 kReadChunk = 1 << 20;

QString moduleText(const OTAInfo &info) {
    return info.moduleType ? toText(*info.moduleType) : QStringLiteral("null");
}

QByteArray md5Of(QFile &file) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        if (got == 0) {
            break;
        }
        hash.addData(QByteArrayView(buffer.constData(), got));
    }
    return hash.result().toHex();
}

bool checkFile(const OTAInfo &info) {
    QFile file(info.fileName);
    if (!file.exists()) {
        log.d(kSteloOtaTag, QStringLiteral("_checkFile %1  File does not exist").arg(moduleText(info)));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    const qint64 length = file.size();
    const QString digest = QString::fromLatin1(md5Of(file));
    file.close();
    log.d(kSteloOtaTag, QStringLiteral("_checkFile %1 File already exists Size: %2 bytes md5Hash:%3")
                            .arg(moduleText(info))
                            .arg(length)
                            .arg(digest));
    if (length == info.size && digest.compare(info.md5, Qt::CaseInsensitive) == 0) {
        return true;
    }
    log.w(kSteloOtaTag, QStringLiteral("fileSize %1, otaInfo.size %2, md5Hash %3, otaInfo.md5 %4, not match")
                            .arg(length)
                            .arg(info.size)
                            .arg(digest, info.md5));
    if (!QFile::remove(info.fileName)) {
        log.w(kSteloOtaTag, QStringLiteral("deleteOldFile error, cannot remove ") + info.fileName);
    }
    return false;
}

} // namespace

std::optional<QString> otaFilePath(const OTAInfo &info) {
    if (!isPlainFileName(info.fileName)) {
        return std::nullopt;
    }
    return WindowsUtils::getOwnDataDir(QStringLiteral("ota")) + QLatin1Char('/') + info.fileName;
}

bool sameOffer(const std::optional<OTAInfo> &held, const OTAInfo &offer) {
    return held && held->fileName == offer.fileName && held->version == offer.version &&
           held->md5 == offer.md5 && held->size == offer.size;
}

bool checkOtaFileOnWorker(const QString &offerJson) {
    try {
        const QJsonDocument document = QJsonDocument::fromJson(offerJson.toUtf8());
        if (!document.isObject()) {
            throw std::runtime_error("the offer is not a JSON object");
        }
        return checkFile(OTAInfo::fromJson(document.object()));
    } catch (const std::exception &error) {
        log.e(kSteloOtaTag, QStringLiteral("checkOtaFile error ") + QString::fromUtf8(error.what()));
        return false;
    }
}

QCoro::Task<bool> checkOtaFileInBackground(OTAInfo info) {
    const auto path = otaFilePath(info);
    if (!path) {
        log.w(kSteloOtaTag, QStringLiteral("_checkFile %1 file name is not a plain name: %2")
                                .arg(moduleText(info), info.fileName));
        co_return false;
    }
    info.fileName = *path;
    log.d(kSteloOtaTag, QStringLiteral("_checkFile ") + moduleText(info));
    co_return co_await _compute(&checkOtaFileOnWorker, info.toJson().toText(), QStringLiteral("otaChecker"));
}

} // namespace stelo

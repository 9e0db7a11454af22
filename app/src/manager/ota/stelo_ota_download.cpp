/*
 * Downloads an item's offer and verifies its file, maps the download service's reports back to
 * items, and discards downloads of offers that were replaced. Each asynchronous step copies the
 * offer first and compares it with sameOffer after the await, so a result about a replaced offer
 * changes nothing. m_downloadTasks holds only tasks started in this run. A report is applied only
 * when its task is in that map and its id matches an item's current offer.
 */
#include "manager/ota/ota_file_check.h"
#include "manager/ota/stelo_ota.h"

#include "manager/ota/ota_log_tag.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_utils.h"

#include <QFile>

namespace stelo {

// Returns at once; the download starts once the backend data is ready, and errors are logged under
// the OTA tag.
void SteloOta::downloadOta(OtaItemPtr item) {
    runDetached(downloadWhenReady(std::move(item)), kSteloOtaTag);
}

QCoro::Task<> SteloOta::downloadWhenReady(OtaItemPtr item) {
    co_await guarded(OwnerGuard(this), m_services.business->waitForDataReady());
    co_await _downloadOTA(std::move(item));
}

// One folder per module under the application's data directory; the task id comes from taskIdOf,
// so it changes with the version.
DownloadTask SteloOta::downloadTaskOf(ModuleType type, const OTAInfo &offer) const {
    DownloadTask task;
    task.taskId = taskIdOf(type, offer);
    task.url = offer.url;
    task.filename = offer.fileName;
    task.directory = WindowsUtils::getOwnDataDir(otaModuleFolder(type));
    return task;
}

QCoro::Task<> SteloOta::_downloadOTA(OtaItemPtr item) {
    const ModuleType type = item->type();
    if (!item->otaInfo()) {
        log.w(kSteloOtaTag, QStringLiteral("_downloadOTA %1 otaInfo is null").arg(toText(type)));
        co_return;
    }
    log.d(kSteloOtaTag, QStringLiteral("_downloadOTA %1 ").arg(toText(type)));
    // Every step below works on this offer, whatever answers arrive meanwhile.
    const OTAInfo offer = *item->otaInfo();
    // A file that already passes the check is never fetched again.
    const bool present = co_await guarded(OwnerGuard(this), _checkFile(type, offer));
    if (!sameOffer(item->otaInfo(), offer)) {
        log.w(kSteloOtaTag, QStringLiteral("_downloadOTA %1 the offer changed during the file check, skip")
                                .arg(toText(type)));
        co_return;
    }
    if (present) {
        log.d(kSteloOtaTag,
              QStringLiteral("_downloadOTA %1 file already exists, skip download").arg(toText(type)));
        item->updateStatus(OtaStatus::downloaded);
        co_return;
    }
    // Kept so a download refused by both resume and enqueue leaves the status as it was.
    const int before = item->status();
    item->updateStatus(OtaStatus::downloading);
    WindowsUtils::createDirectoryIfNotExists(otaModuleFolder(type));
    const DownloadTask task = downloadTaskOf(type, offer);
    // Entered before resume, so the reports that resume and enqueue send are accepted by
    // onTaskStatus.
    m_downloadTasks.insert(task.taskId, task);
    // Resume is tried first to continue a kept part; enqueue starts a fresh download only when
    // resume fails.
    if (m_services.downloads->resume(task)) {
        co_return;
    }
    log.w(kSteloOtaTag,
          QStringLiteral("_downloadOTA %1 resume failed, fallback to enqueue").arg(toText(type)));
    if (!m_services.downloads->enqueue(task)) {
        m_downloadTasks.remove(task.taskId);
        log.e(kSteloOtaTag,
              QStringLiteral("_downloadOTA %1 the download was refused: %2").arg(task.taskId, task.filename));
        item->updateStatus(before);
    }
}

// Only a task started in this run can be paused; for any other item nothing happens.
QCoro::Task<> SteloOta::pauseDownload(OtaItemPtr item) {
    log.d(kSteloOtaTag, QStringLiteral("pauseDownload ") + moduleTypeName(item->type()));
    const auto task = m_downloadTasks.constFind(taskIdOf(*item));
    if (task != m_downloadTasks.cend()) {
        m_services.downloads->pause(*task);
    }
    co_return;
}

// Goes through m_services so another file check can be supplied in place of the default one.
QCoro::Task<bool> SteloOta::_checkFile(ModuleType owner, OTAInfo info) {
    return m_services.fileCheck(owner, std::move(info));
}

QCoro::Task<SteloOta::OfferCheck> SteloOta::checkOffer(OtaItemPtr item, OTAInfo offer) {
    const bool valid = co_await guarded(OwnerGuard(this), _checkFile(item->type(), offer));
    co_return checkedOffer(item, offer, valid);
}

// Gives offerChanged without touching the item when the offer differs from the one checked.
// Otherwise it logs, and a failed check sets status none.
SteloOta::OfferCheck SteloOta::checkedOffer(const OtaItemPtr &item, const OTAInfo &offer, bool valid) {
    if (!sameOffer(item->otaInfo(), offer)) {
        log.w(kSteloOtaTag,
              QStringLiteral("checkOtaFile %1 the offer changed during the check").arg(toText(item->type())));
        return OfferCheck::offerChanged;
    }
    log.w(kSteloOtaTag,
          QStringLiteral("checkOtaFile %1 checkFile %2")
              .arg(toText(item->type()), valid ? QStringLiteral("true") : QStringLiteral("false")));
    if (!valid) {
        item->updateStatus(OtaStatus::none);
    }
    return valid ? OfferCheck::valid : OfferCheck::invalid;
}

QCoro::Task<bool> SteloOta::checkOtaFile(OtaItemPtr item) {
    if (!item->otaInfo()) {
        // A downloaded status without an offer is a damaged stored state: there is no file to trust.
        log.w(kSteloOtaTag, QStringLiteral("checkOtaFile %1 checkFile false").arg(toText(item->type())));
        item->updateStatus(OtaStatus::none);
        co_return false;
    }
    // Both invalid and offerChanged give false here.
    co_return co_await checkOffer(item, *item->otaInfo()) == OfferCheck::valid;
}

QCoro::Task<> SteloOta::deleteOldFile(OtaItemPtr item) {
    if (item->otaInfo()) {
        removeOfferFile(item->type(), *item->otaInfo());
    } else {
        log.d(kSteloOtaTag, QStringLiteral("deleteOldFile ") + moduleTypeName(item->type()));
    }
    co_return;
}

// A missing path or file is no error; only a failed removal is logged.
void SteloOta::removeOfferFile(ModuleType type, const OTAInfo &offer) {
    log.d(kSteloOtaTag, QStringLiteral("deleteOldFile ") + moduleTypeName(type));
    const auto path = otaFilePath(type, offer);
    if (!path || !QFile::exists(*path)) {
        return;
    }
    QFile file(*path);
    if (!file.remove()) {
        log.w(kSteloOtaTag, QStringLiteral("deleteOldFile error, ") + file.errorString());
    }
}

// The task leaves the map before cancel, so the canceled report it may send is ignored instead of
// setting the item available. Cancel is called only when the offer has a file path.
void SteloOta::discardDownload(ModuleType type, const OTAInfo &offer) {
    const DownloadTask task = downloadTaskOf(type, offer);
    // Reports of the cancelled task belong to no offer any more.
    m_downloadTasks.remove(task.taskId);
    if (otaFilePath(type, offer)) {
        m_services.downloads->cancel(task);
    }
    removeOfferFile(type, offer);
}

void SteloOta::_initDownloadUpdates() {
    connect(m_services.downloads, &DownloadService::statusChanged, this, &SteloOta::onTaskStatus);
    connect(m_services.downloads, &DownloadService::progressChanged, this, &SteloOta::onTaskProgress);
}

// Finds the item whose current offer has this task id; items without an offer never match.
OtaItemPtr SteloOta::itemOfTask(const QString &taskId) const {
    for (const OtaItemPtr &item : m_items) {
        if (item->otaInfo() && taskIdOf(*item) == taskId) {
            return item;
        }
    }
    // The offer changed while its download ran: the update belongs to no item any more.
    log.e(kSteloOtaTag, QStringLiteral("no update item for the download task ") + taskId);
    return nullptr;
}

// Waiting and running states mean downloading. Not found, failed and canceled drop the task and
// return the item to available, so a later download starts anew.
void SteloOta::onTaskStatus(const QString &taskId, DownloadTaskStatus status) {
    if (!m_downloadTasks.contains(taskId)) {
        return;
    }
    const OtaItemPtr item = itemOfTask(taskId);
    if (!item) {
        return;
    }
    log.d(kSteloOtaTag,
          QStringLiteral("TaskStatusUpdate %1 status：%2").arg(toText(item->type()), toText(status)));
    switch (status) {
    case DownloadTaskStatus::enqueued:
    case DownloadTaskStatus::running:
    case DownloadTaskStatus::waitingToRetry:
        item->updateStatus(OtaStatus::downloading);
        break;
    case DownloadTaskStatus::complete:
        item->updateStatus(OtaStatus::downloaded);
        break;
    case DownloadTaskStatus::paused:
        item->updateStatus(OtaStatus::paused);
        break;
    case DownloadTaskStatus::notFound:
    case DownloadTaskStatus::failed:
    case DownloadTaskStatus::canceled:
        m_downloadTasks.remove(taskId);
        item->updateStatus(OtaStatus::available);
        break;
    }
}

// Progress of a task not started in this run, or of a replaced offer, is dropped.
void SteloOta::onTaskProgress(const QString &taskId, double progress) {
    if (!m_downloadTasks.contains(taskId)) {
        return;
    }
    if (const OtaItemPtr item = itemOfTask(taskId)) {
        log.d(kSteloOtaTag,
              QStringLiteral("TaskProgressUpdate %1 progress：%2").arg(toText(item->type())).arg(progress));
        item->updateDownloadProcess(progress);
    }
}

} // namespace stelo

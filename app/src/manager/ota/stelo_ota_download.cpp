#include "manager/ota/ota_file_check.h"
#include "manager/ota/stelo_ota.h"

#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_utils.h"

#include <QFile>
#include <QPointer>

#include <stdexcept>

namespace stelo {
namespace {

const QString kTag = QStringLiteral("SteloOta");
const QString kOtaFolder = QStringLiteral("ota");

} // namespace

void SteloOta::downloadOta(OtaItemPtr item) {
    runDetached(downloadWhenReady(std::move(item)), kTag);
}

QCoro::Task<> SteloOta::downloadWhenReady(OtaItemPtr item) {
    QPointer<SteloOta> self(this);
    co_await m_services.business->waitForDataReady();
    if (self) {
        co_await _downloadOTA(std::move(item));
    }
}

QCoro::Task<> SteloOta::_downloadOTA(OtaItemPtr item) {
    if (!item->otaInfo()) {
        log.w(kTag, QStringLiteral("_downloadOTA %1 otaInfo is null").arg(toText(item->type())));
        co_return;
    }
    log.d(kTag, QStringLiteral("_downloadOTA %1 ").arg(toText(item->type())));
    const OTAInfo offer = *item->otaInfo();
    QPointer<SteloOta> self(this);
    const bool present = co_await _checkFile(offer);
    if (!self) {
        co_return;
    }
    if (present) {
        log.d(kTag,
              QStringLiteral("_downloadOTA %1 file already exists, skip download").arg(toText(item->type())));
        item->updateStatus(OtaStatus::downloaded);
        co_return;
    }
    item->updateStatus(OtaStatus::downloading);
    WindowsUtils::createDirectoryIfNotExists(kOtaFolder);
    DownloadTask task;
    task.taskId = taskIdOf(*item);
    task.url = offer.url;
    task.filename = offer.fileName;
    task.directory = WindowsUtils::getOwnDataDir(kOtaFolder);
    m_downloadTasks.insert(task.taskId, task);
    if (m_services.downloads->resume(task)) {
        co_return;
    }
    log.w(kTag,
          QStringLiteral("_downloadOTA %1 resume failed, fallback to enqueue").arg(toText(item->type())));
    if (!m_services.downloads->enqueue(task)) {
        throw std::runtime_error(QStringLiteral("the download of %1 was refused: %2")
                                     .arg(task.taskId, task.filename)
                                     .toStdString());
    }
}

QCoro::Task<> SteloOta::pauseDownload(OtaItemPtr item) {
    log.d(kTag, QStringLiteral("pauseDownload ") + moduleTypeName(item->type()));
    const auto task = m_downloadTasks.constFind(taskIdOf(*item));
    if (task != m_downloadTasks.cend()) {
        m_services.downloads->pause(*task);
    }
    co_return;
}

QCoro::Task<bool> SteloOta::_checkFile(OTAInfo info) {
    return checkOtaFileInBackground(std::move(info));
}

QCoro::Task<bool> SteloOta::checkOtaFile(OtaItemPtr item) {
    // A downloaded status without an offer is a damaged stored state: there is no file to trust.
    const bool valid = item->otaInfo() && co_await _checkFile(*item->otaInfo());
    log.w(kTag, QStringLiteral("checkOtaFile %1 checkFile %2")
                    .arg(toText(item->type()), valid ? QStringLiteral("true") : QStringLiteral("false")));
    if (!valid) {
        item->updateStatus(OtaStatus::none);
    }
    co_return valid;
}

QCoro::Task<> SteloOta::deleteOldFile(OtaItemPtr item) {
    log.d(kTag, QStringLiteral("deleteOldFile ") + moduleTypeName(item->type()));
    if (!item->otaInfo()) {
        co_return;
    }
    const auto path = otaFilePath(*item->otaInfo());
    if (!path || !QFile::exists(*path)) {
        co_return;
    }
    QFile file(*path);
    if (!file.remove()) {
        log.w(kTag, QStringLiteral("deleteOldFile error, ") + file.errorString());
    }
}

void SteloOta::_initDownloadUpdates() {
    connect(m_services.downloads, &DownloadService::statusChanged, this, &SteloOta::onTaskStatus);
    connect(m_services.downloads, &DownloadService::progressChanged, this, &SteloOta::onTaskProgress);
}

OtaItemPtr SteloOta::itemOfTask(const QString &taskId) const {
    for (const OtaItemPtr &item : m_items) {
        if (item->otaInfo() && taskIdOf(*item) == taskId) {
            return item;
        }
    }
    // The offer changed while its download ran: the update belongs to no item any more.
    log.e(kTag, QStringLiteral("no update item for the download task ") + taskId);
    return nullptr;
}

void SteloOta::onTaskStatus(const QString &taskId, DownloadTaskStatus status) {
    if (!m_downloadTasks.contains(taskId)) {
        return;
    }
    const OtaItemPtr item = itemOfTask(taskId);
    if (!item) {
        return;
    }
    log.d(kTag, QStringLiteral("TaskStatusUpdate %1 status：%2").arg(toText(item->type()), toText(status)));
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

void SteloOta::onTaskProgress(const QString &taskId, double progress) {
    if (!m_downloadTasks.contains(taskId)) {
        return;
    }
    if (const OtaItemPtr item = itemOfTask(taskId)) {
        log.d(kTag,
              QStringLiteral("TaskProgressUpdate %1 progress：%2").arg(toText(item->type())).arg(progress));
        item->updateDownloadProcess(progress);
    }
}

} // namespace stelo

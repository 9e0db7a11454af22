#include "manager/ota/ota_file_check.h"
#include "manager/ota/ota_item_info_ext.h"
#include "manager/ota/stelo_ota.h"

#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/struct/version_code.h"

#include <QPointer>

#include <chrono>

namespace stelo {
namespace {

const QString kTag = QStringLiteral("SteloOta");

constexpr std::chrono::seconds kBeforeInstall{2};
constexpr std::chrono::seconds kPollInterval{10};
constexpr int kPollAttempts = 60;

bool isApplication(ModuleType type) {
    return type == ModuleType::stelo || type == ModuleType::steloLite;
}

} // namespace

QCoro::Task<bool> SteloOta::checkFileAndRollbackOta(OtaItemPtr item) {
    item->updateStatus(OtaStatus::installing);
    QPointer<SteloOta> self(this);
    const bool valid = item->otaInfo() && co_await _checkFile(*item->otaInfo());
    if (!valid && self) {
        updateOtaInfo(item, std::nullopt);
        co_await checkOne(item);
    }
    co_return valid;
}

QCoro::Task<bool> SteloOta::installOneOTA(OtaItemPtr item) {
    log.d(kTag, QStringLiteral("installOneOTA ") + moduleTypeName(item->type()));
    item->updateStatus(OtaStatus::installing);
    if (!item->otaInfo()) {
        log.w(kTag, QStringLiteral("_installOneOTA %1 otaInfo is null").arg(toText(item->type())));
        item->updateStatus(OtaStatus::none);
        co_return false;
    }
    QPointer<SteloOta> self(this);
    if (!co_await checkOtaFile(item) || !self) {
        co_return false;
    }
    log.d(kTag, QStringLiteral("_installOneOTA %1 ").arg(toText(item->type())));
    runDetached(scheduleCheckInstallStatus(item), kTag);
    // The stored offer keeps its download address; the installer gets the file's path.
    OTAInfo installer = *item->otaInfo();
    installer.url = otaFilePath(installer).value_or(QString());
    const InstallerHooks hooks = m_services.installer;
    co_await hooks.wait(kBeforeInstall);
    const bool started = co_await WindowsAPI::installModule(installer, hooks);
    if (!started) {
        log.w(kTag,
              QStringLiteral("_installOneOTA %1 the installer did not start").arg(toText(item->type())));
        item->updateStatus(OtaStatus::downloaded);
    }
    co_return started;
}

QCoro::Task<> SteloOta::scheduleCheckInstallStatus(OtaItemPtr item) {
    const ModuleType type = item->type();
    if (isApplication(type)) {
        co_return;
    }
    const quint64 poll = ++m_installPolls[type];
    QPointer<SteloOta> self(this);
    int attempts = 0;
    while (attempts < kPollAttempts) {
        co_await m_services.installer.wait(kPollInterval);
        if (!self || m_installPolls.value(type) != poll) {
            co_return;
        }
        if (item->status() != OtaStatus::installing) {
            continue;
        }
        item->setCurrentVersion(OtaItemInfoExt::currentVersion(type).value_or(QString()));
        const qint64 offerCode =
            item->otaInfo() ? getVersionCodeFromFourStageName(item->otaInfo()->version) : 0;
        const qint64 installedCode = getVersionCodeFromFourStageName(item->currentVersion());
        log.d(kTag, QStringLiteral("%1 otaVersionCode = %2, currentVersionCode = %3")
                        .arg(moduleTypeName(type))
                        .arg(offerCode)
                        .arg(installedCode));
        if (offerCode == installedCode) {
            co_await deleteOldFile(item);
            item->refreshItem();
            co_return;
        }
        ++attempts;
    }
    item->refreshItem();
}

} // namespace stelo

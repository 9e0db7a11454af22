#include "manager/ota/ota_file_check.h"
#include "manager/ota/ota_item_info_ext.h"
#include "manager/ota/ota_leftovers.h"
#include "manager/ota/stelo_ota.h"

#include "manager/ota/ota_log_tag.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/struct/version_code.h"

#include <QCoroFuture>
#include <QPromise>

#include <chrono>
#include <memory>

namespace stelo {
namespace {

constexpr std::chrono::seconds kBeforeInstall{2};
constexpr std::chrono::seconds kPollInterval{10};
constexpr int kPollAttempts = 60;

bool isApplication(ModuleType type) {
    return type == ModuleType::stelo || type == ModuleType::steloLite;
}

} // namespace

// The time an item's install runs: from the check of its file to the start of its installer,
// and then, for a module whose installed version is followed, while the follow-up runs and the
// item is installing. Answers for the item wait for its end, so that nothing changes or deletes
// the file being checked or run.
class SteloOta::InstallWindow {
public:
    InstallWindow(SteloOta *manager, const OtaItem *item, bool whileInstalling)
        : m_manager(manager)
        , m_guard(manager)
        , m_item(item) {
        m_end->start();
        m_manager->m_installs.insert(m_item, {m_end, whileInstalling});
    }
    InstallWindow(const InstallWindow &) = delete;
    InstallWindow &operator=(const InstallWindow &) = delete;

    ~InstallWindow() {
        if (m_guard.alive() && m_manager->m_installs.value(m_item).end == m_end) {
            m_manager->m_installs.remove(m_item);
        }
        m_end->finish();
    }

private:
    SteloOta *m_manager;
    OwnerGuard m_guard;
    const OtaItem *m_item;
    std::shared_ptr<QPromise<void>> m_end = std::make_shared<QPromise<void>>();
};

QCoro::Task<> SteloOta::untilInstallEnded(OtaItemPtr item) {
    for (;;) {
        const auto install = m_installs.constFind(item.get());
        if (install == m_installs.cend() ||
            (install->whileInstalling && item->status() != OtaStatus::installing)) {
            co_return;
        }
        log.d(kSteloOtaTag,
              QStringLiteral("the answer for %1 waits for its install").arg(toText(item->type())));
        co_await guarded(OwnerGuard(this), [](QFuture<void> end) -> QCoro::Task<> {
            co_await end;
        }(install->end->future()));
    }
}

QCoro::Task<SteloOta::OfferCheck> SteloOta::checkFileAndRollbackOta(OtaItemPtr item) {
    item->updateStatus(OtaStatus::installing);
    if (!item->otaInfo()) {
        updateOtaInfo(item, std::nullopt);
        co_await checkOne(item);
        co_return OfferCheck::invalid;
    }
    const OTAInfo offer = *item->otaInfo();
    const bool valid = co_await guarded(OwnerGuard(this), _checkFile(item->type(), offer));
    // The result is about the offer the check began with: the answer that brought another one
    // has set the item for it.
    if (!sameOffer(item->otaInfo(), offer)) {
        log.w(kSteloOtaTag, QStringLiteral("checkFileAndRollbackOta %1 the offer changed during the check")
                                .arg(toText(item->type())));
        co_return OfferCheck::offerChanged;
    }
    if (!valid) {
        updateOtaInfo(item, std::nullopt);
        co_await checkOne(item);
        co_return OfferCheck::invalid;
    }
    co_return OfferCheck::valid;
}

QCoro::Task<bool> SteloOta::installOneOTA(OtaItemPtr item) {
    const ModuleType type = item->type();
    log.d(kSteloOtaTag, QStringLiteral("installOneOTA ") + moduleTypeName(type));
    item->updateStatus(OtaStatus::installing);
    if (!item->otaInfo()) {
        log.w(kSteloOtaTag, QStringLiteral("_installOneOTA %1 otaInfo is null").arg(toText(type)));
        item->updateStatus(OtaStatus::none);
        co_return false;
    }
    // What is checked is what runs: this copy of the offer, and the copy of its file that the
    // check wrote, never the item's offer or the downloaded file read again.
    const OTAInfo offer = *item->otaInfo();
    // A copy of an install of the item that runs in this process may not have started its
    // installer yet.
    const bool sweepStale = !m_installs.contains(item.get());
    const InstallWindow window(this, item.get(), false);
    co_await untilLeftoversSwept();
    const InstallerCopy made =
        co_await guarded(OwnerGuard(this), m_services.installerCopy(type, offer, sweepStale));
    const bool copied = made.result == InstallerCopy::Result::copied;
    if (made.result == InstallerCopy::Result::notWritten && sameOffer(item->otaInfo(), offer)) {
        // The disk, not the download, failed: the verified download stays for the next try.
        log.w(kSteloOtaTag,
              QStringLiteral("_installOneOTA %1 the installer copy could not be written").arg(toText(type)));
        item->updateStatus(OtaStatus::downloaded);
        co_return false;
    }
    const OfferCheck check = checkedOffer(item, offer, copied);
    if (check != OfferCheck::valid) {
        if (copied) {
            removeInstallerCopy(made.path);
        }
        if (check == OfferCheck::offerChanged) {
            log.w(kSteloOtaTag,
                  QStringLiteral("_installOneOTA %1 abandoned: the offer changed during the check")
                      .arg(toText(type)));
        }
        co_return false;
    }
    log.d(kSteloOtaTag, QStringLiteral("_installOneOTA %1 ").arg(toText(type)));
    const QString copy = made.path;
    OTAInfo installer = offer;
    installer.url = copy;
    const InstallerHooks hooks = m_services.installer;
    co_await guarded(OwnerGuard(this), hooks.wait(kBeforeInstall));
    if (!sameOffer(item->otaInfo(), offer)) {
        log.w(kSteloOtaTag,
              QStringLiteral("_installOneOTA %1 abandoned: the offer changed before the installer ran")
                  .arg(toText(type)));
        removeInstallerCopy(copy);
        co_return false;
    }
    runDetached(followInstall(item, copy), kSteloOtaTag);
    const bool started = co_await guarded(OwnerGuard(this), WindowsAPI::installModule(installer, hooks));
    if (!started) {
        log.w(kSteloOtaTag,
              QStringLiteral("_installOneOTA %1 the installer did not start").arg(toText(type)));
        // Nothing to follow: the install poll ends, and with it the copy.
        ++m_installPolls[type];
        if (isApplication(type)) {
            removeInstallerCopy(copy);
        }
        item->updateStatus(OtaStatus::downloaded);
    }
    co_return started;
}

QCoro::Task<> SteloOta::followInstall(OtaItemPtr item, QString copy) {
    if (isApplication(item->type())) {
        co_return;
    }
    co_await scheduleCheckInstallStatus(std::move(item));
    co_await removeCopyOnceUnused(std::move(copy));
}

// The installer may still run when its version is in place, and one that was given up on may
// run on: the copy goes once it has ended, or else at a later start.
QCoro::Task<> SteloOta::removeCopyOnceUnused(QString copy) {
    const InstallerHooks hooks = m_services.installer;
    for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
        if (co_await guarded(OwnerGuard(this), removeInstallerCopyIfUnused(copy))) {
            co_return;
        }
        if (attempt == 0) {
            log.d(kSteloOtaTag,
                  QStringLiteral("the installer copy %1 waits for its installer to end").arg(copy));
        }
        co_await guarded(OwnerGuard(this), hooks.wait(kPollInterval));
    }
    log.w(kSteloOtaTag,
          QStringLiteral("the installer copy %1 is still in use, kept for a later start").arg(copy));
}

void SteloOta::sweepLeftovers() {
    auto swept = std::make_shared<QPromise<void>>();
    swept->start();
    m_leftoversSwept = swept->future();
    runDetached(
        [](QStringList offeredNames, std::shared_ptr<QPromise<void>> done) -> QCoro::Task<> {
            co_await sweepOtaLeftovers(std::move(offeredNames));
            done->finish();
        }(storedOfferFileNames(*m_services.store), swept),
        kSteloOtaTag);
}

QCoro::Task<> SteloOta::untilLeftoversSwept() {
    if (m_leftoversSwept && !m_leftoversSwept->isFinished()) {
        co_await guarded(OwnerGuard(this), [](QFuture<void> swept) -> QCoro::Task<> {
            co_await swept;
        }(*m_leftoversSwept));
    }
}

QCoro::Task<> SteloOta::scheduleCheckInstallStatus(OtaItemPtr item) {
    const ModuleType type = item->type();
    if (isApplication(type)) {
        co_return;
    }
    const quint64 poll = ++m_installPolls[type];
    const InstallWindow window(this, item.get(), true);
    int attempts = 0;
    while (attempts < kPollAttempts) {
        co_await guarded(OwnerGuard(this), m_services.installer.wait(kPollInterval));
        if (m_installPolls.value(type) != poll) {
            co_return;
        }
        if (item->status() != OtaStatus::installing) {
            continue;
        }
        item->setCurrentVersion(OtaItemInfoExt::currentVersion(type).value_or(QString()));
        const qint64 offerCode =
            item->otaInfo() ? getVersionCodeFromFourStageName(item->otaInfo()->version) : 0;
        const qint64 installedCode = getVersionCodeFromFourStageName(item->currentVersion());
        log.d(kSteloOtaTag, QStringLiteral("%1 otaVersionCode = %2, currentVersionCode = %3")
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

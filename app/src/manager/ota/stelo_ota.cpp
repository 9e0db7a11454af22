/*
 * Keeps one update item per module type, asks the backend which modules this PC may update and
 * what each is offered, and folds the items into one overall update type. Construction builds
 * items straight away, as fresh ones while the store is still closed; initInternal waits for the
 * store, rebuilds and restores them, connects the download reports, runs one check pass and only
 * then follows item changes. A check runs checkOne, then _checkOTAInternal, then updateOtaInfo,
 * which compares version codes and discards the download of any offer it replaces. The coroutines
 * keep a QPointer to the manager and stop after an await once it is gone.
 */
#include "manager/ota/stelo_ota.h"

#include "flavors/f.h"
#include "manager/business/business.h"
#include "manager/business/cache/cache_manager.h"
#include "manager/environment/environment.h"
#include "manager/ota/ota_item_info_ext.h"
#include "manager/ota/ota_log_tag.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/download/file_download_service.h"
#include "utils/log/fe_log.h"
#include "utils/sp/sp_util.h"
#include "utils/struct/version_code.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace stelo {
namespace {

// Log text for an optional offer: its version, or "null" without one.
QString versionOrNull(const std::optional<OTAInfo> &info) {
    return info ? info->version : QStringLiteral("null");
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// businessApi and bindInfo are functions, so each call reads the Business api and the monitors as
// they are at that call.
OtaServices OtaServices::application() {
    OtaServices services;
    services.store = &SpUtil::getInstance();
    services.business = &Business::getInstance();
    services.businessApi = []() -> BusinessApi & {
        return Business::getInstance().api();
    };
    services.bindInfo = [] {
        Environment &environment = Environment::getInstance();
        QuerySupportOtaModuleReq request;
        for (const MonitorInfo &monitor : environment.loadMonitors()) {
            request.monitorBindInfo << MonitorBindInfo{monitor.model, monitor.manufacturer};
        }
        request.deviceBindInfo = {environment.deviceProductName(), environment.deviceManufacture()};
        return request;
    };
    services.downloads = &FileDownloadService::getInstance();
    services.installer = InstallerHooks::application();
    return services;
}

SteloOta &SteloOta::getInstance() {
    // Allocated once and never deleted, so the instance stays valid to the end of the process.
    static auto *instance = new SteloOta();
    return *instance;
}

SteloOta::SteloOta()
    : SteloOta(OtaServices::application()) {}

// Until the backend's list loads, the only module is the application's own type, so there is one
// item.
SteloOta::SteloOta(OtaServices services)
    : m_services(std::move(services))
    , m_moduleTypes{ownModuleType()} {
    reloadItems();
}

QString SteloOta::taskIdOf(const OtaItem &item) {
    return item.otaInfo() ? taskIdOf(item.type(), *item.otaInfo()) : QString();
}

QString SteloOta::taskIdOf(ModuleType type, const OTAInfo &offer) {
    return toText(type) + QLatin1Char('_') + offer.version;
}

// Rebuilds m_items in the order of m_moduleTypes. Items of types no longer listed are dropped. A
// type that already had an item keeps that object, with the loaded state adopted, so its holders
// and connections stay valid.
void SteloOta::reloadItems() {
    QList<OtaItemPtr> items;
    for (ModuleType type : m_moduleTypes) {
        // Before the store has opened there is nothing to read yet.
        OtaItemPtr loaded = m_services.store->isOpen() ? OtaItem::fromDb(type, m_services.store)
                                                       : OtaItem::fresh(type, m_services.store);
        // The update centre's rows hold the items: a module keeps its item object.
        const auto held = std::find_if(m_items.cbegin(), m_items.cend(),
                                       [type](const OtaItemPtr &item) { return item->type() == type; });
        if (held != m_items.cend()) {
            (*held)->adopt(*loaded);
            loaded = *held;
        }
        items << loaded;
    }
    m_items = items;
}

QCoro::Task<> SteloOta::initInternal() {
    // The base logs "init". The store opens while the managers start: the items built before
    // it did were fresh ones.
    co_await m_services.store->waitForDataReady();
    reloadItems();
    sweepLeftovers();
    if (F::supportOtaForOtherModule()) {
        try {
            co_await loadOtaItems();
        } catch (const std::exception &error) {
            log.e(kSteloOtaTag, "loadOtaItems failed", error);
        }
    }
    co_await restoreItems();
    // Connected before the check pass, because a forced offer can start a download during that
    // pass.
    _initDownloadUpdates();
    try {
        // A failed check pass is only logged, so the start still publishes the overall type and
        // follows item changes.
        co_await checkAllOta(false);
    } catch (const std::exception &error) {
        log.e(kSteloOtaTag, "checkAllOta failed", error);
    }
    QStringList described;
    for (const OtaItemPtr &item : m_items) {
        described << QStringList{moduleTypeName(item->type()), QString::number(item->status()),
                                 item->currentVersion(), versionOrNull(item->otaInfo())}
                         .join(QLatin1Char(' '));
    }
    log.d(kSteloOtaTag, described.join(QLatin1Char(',')));
    // Sets the overall type once from the restored and checked items; after this, each item change
    // recomputes it.
    _onOtaItemChange();
    for (const OtaItemPtr &item : m_items) {
        connect(item.get(), &OtaItem::changed, this, &SteloOta::_onOtaItemChange);
    }
}

// Runs one load at a time through m_loadCompleter. A second caller waits on the running load's
// future and returns. The promise finishes without an exception, so that caller never sees the
// first load's failure.
QCoro::Task<> SteloOta::loadOtaItems() {
    if (m_loadCompleter) {
        log.w(kSteloOtaTag, "loadOtaItems already in progress, waiting for it to complete");
        co_await QFuture<void>(*m_loadCompleter);
        co_return;
    }
    auto completer = std::make_shared<QPromise<void>>();
    completer->start();
    m_loadCompleter = completer->future();
    QPointer<SteloOta> self(this);
    std::exception_ptr error;
    try {
        log.d(kSteloOtaTag, "loadOtaItems");
        // bindInfo is read at this call, so the request lists the displays attached now.
        const auto result = co_await m_services.businessApi().querySupportOtaModule(m_services.bindInfo());
        if (!self) {
            co_return;
        }
        if (result.isSuccess() && result.data()) {
            QStringList names;
            for (ModuleType type : *result.data()) {
                names << moduleTypeName(type);
            }
            log.d(kSteloOtaTag,
                  QStringLiteral("loadOtaItems success, modelTypes ") + names.join(QStringLiteral(", ")));
            // Replaces the whole module list; reloadItems keeps the item objects of the types that
            // remain.
            m_moduleTypes = *result.data();
            reloadItems();
        } else {
            // A success without a module list changes nothing, like a failure.
            log.w(
                kSteloOtaTag,
                QStringLiteral("loadOtaItems fail, %1, %2")
                    .arg(result.errorCode() ? QString::number(*result.errorCode()) : QStringLiteral("null"),
                         result.errorMessage().value_or(result.isSuccess() ? QStringLiteral("no module_list")
                                                                           : QStringLiteral("null"))));
        }
    } catch (...) {
        // The error is kept rather than left to propagate, so the promise still finishes and the
        // slot is cleared first. Otherwise every later load would wait on a future that never
        // ends.
        error = std::current_exception();
    }
    completer->finish();
    // A destroyed manager's member is not touched; the promise is finished either way, so waiters
    // still wake.
    if (self) {
        m_loadCompleter.reset();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

QCoro::Task<> SteloOta::restoreItems() {
    // Iterates over a copy, because a reload during an await may replace m_items.
    const QList<OtaItemPtr> items = m_items;
    for (const OtaItemPtr &item : items) {
        co_await restoreItem(item);
    }
}

// Matches an item's stored state with what is installed now. With no offer, or an offer whose code
// equals the installed one, the offer's download is discarded and the item refreshed. A download
// cut off by the restart becomes paused. A downloaded or installing item becomes downloaded and
// has its file verified; a bad file of an offer that is still held is discarded. Other statuses
// stay as they are.
QCoro::Task<> SteloOta::restoreItem(OtaItemPtr item) {
    log.d(kSteloOtaTag, QStringLiteral("otaItem ") + toText(item->type()));
    item->setCurrentVersion(OtaItemInfoExt::currentVersion(item->type()).value_or(QString()));
    const auto &offer = item->otaInfo();
    // Without an offer the code is 0, so the first branch below is taken through !offer, not
    // through the comparison.
    const qint64 offerCode = offer ? getVersionCodeFromFourStageName(offer->version) : 0;
    const qint64 installedCode = getVersionCodeFromFourStageName(item->currentVersion());
    log.d(kSteloOtaTag,
          QStringLiteral("otaVersionCode = %1, currentVersionCode = %2").arg(offerCode).arg(installedCode));
    if (!offer || offerCode == installedCode) {
        if (offer) {
            discardDownload(item->type(), *offer);
        }
        item->refreshItem();
    } else if (item->status() == OtaStatus::downloading) {
        item->updateStatus(OtaStatus::paused);
    } else if (item->status() == OtaStatus::downloaded || item->status() == OtaStatus::installing) {
        item->updateStatus(OtaStatus::downloaded);
        // A copy, since an answer may replace the item's offer while the file is checked.
        const OTAInfo held = *offer;
        const bool valid = co_await guarded(OwnerGuard(this), _checkFile(item->type(), held));
        // A check result about an offer the item no longer holds is ignored.
        if (!valid && sameOffer(item->otaInfo(), held)) {
            discardDownload(item->type(), held);
            item->refreshItem();
        }
    }
    log.d(kSteloOtaTag, item->toJson().toText());
}

// Checks the items one after another. The index loop reads m_items again after every await, and
// any change in the count aborts the pass with an exception.
QCoro::Task<> SteloOta::checkAllOta(bool reloadItemList) {
    if (reloadItemList && F::supportOtaForOtherModule()) {
        co_await loadOtaItems();
    }
    QPointer<SteloOta> self(this);
    const qsizetype count = m_items.size();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        co_await checkOne(m_items.at(i));
        if (!self) {
            co_return;
        }
        if (m_items.size() != count) {
            // Thrown rather than carried on, because the indices no longer match the items the
            // pass started with.
            throw std::runtime_error("the update items changed during the check pass");
        }
    }
}

QCoro::Task<> SteloOta::checkOta(ModuleType type) {
    if (OtaItemPtr item = getOtaItem(type)) {
        co_await checkOne(item);
    }
}

OtaItemPtr SteloOta::getOtaItem(ModuleType type) const {
    OtaItemPtr found;
    for (const OtaItemPtr &item : m_items) {
        if (item->type() == type) {
            found = item;
            break;
        }
    }
    log.d(kSteloOtaTag, QStringLiteral("getOtaItem %1, %2")
                            .arg(toText(type), found ? toText(found->type()) : QStringLiteral("null")));
    return found;
}

// A downloaded item first has its file verified; a bad one drops its status to none. Then the
// backend data must be ready before the offer is queried, and the overall type is computed again
// at the end.
QCoro::Task<> SteloOta::checkOne(OtaItemPtr item) {
    QPointer<SteloOta> self(this);
    if (item->status() == OtaStatus::downloaded) {
        co_await checkOtaFile(item);
    }
    if (!self) {
        co_return;
    }
    co_await m_services.business->waitForDataReady();
    if (!self) {
        co_return;
    }
    co_await _checkOTAInternal(item);
    if (self) {
        _onOtaItemChange();
    }
}

QCoro::Task<> SteloOta::_checkOTAInternal(OtaItemPtr item) {
    // The querying flag allows one query per item at a time; a second call returns at once and
    // changes nothing.
    if (item->querying()) {
        log.w(kSteloOtaTag,
              QStringLiteral("_checkOTAInternal type %1, cancel the duplicate query").arg(item->name()));
        co_return;
    }
    item->setQuerying(true);
    const std::optional<QString> installed = OtaItemInfoExt::currentVersion(item->type());
    // With no installed version the backend is sent "0".
    item->setCurrentVersion(installed.value_or(QStringLiteral("0")));
    QueryOTARequest request;
    request.otaQueryInfos << QueryOTAInfo{item->type(), item->currentVersion()};
    // Copied, so the cached call's lambda holds the function and not the manager.
    auto api = m_services.businessApi;
    QPointer<SteloOta> self(this);
    const ApiResult<QList<OTAInfo>> result =
        co_await CacheManager::getInstance().getCacheResult<QueryOTARequest, QList<OTAInfo>>(
            QStringLiteral("queryOTA"),
            [api](QueryOTARequest sent) { return api().queryOTA(std::move(sent)); }, std::move(request));
    item->setQuerying(false);
    if (!self) {
        co_return;
    }
    if (result.isFailure()) {
        log.w(kSteloOtaTag, QStringLiteral("_checkOTAInternal type %1 fail").arg(item->name()));
        co_return;
    }
    // The answer must not change the offer whose file is being checked or run.
    co_await untilInstallEnded(item);
    // An empty answer clears the offer: updateOtaInfo with nullopt discards its download and sets
    // status none.
    if (!result.data() || result.data()->isEmpty()) {
        log.w(kSteloOtaTag, QStringLiteral("_checkOTAInternal type %1 data is null").arg(item->name()));
        updateOtaInfo(item, std::nullopt);
        co_return;
    }
    const OTAInfo *offer = nullptr;
    for (const OTAInfo &candidate : *result.data()) {
        if (candidate.moduleType == item->type()) {
            offer = &candidate;
            break;
        }
    }
    if (!offer) {
        // An answer about other modules says nothing about this one.
        log.w(kSteloOtaTag, QStringLiteral("_checkOTAInternal type %1 fail, no offer for %2")
                                .arg(item->name(), toText(item->type())));
        co_return;
    }
    log.d(kSteloOtaTag,
          QStringLiteral("_checkOTAInternal type %1 isForce %2 %3 %4, %5")
              .arg(item->name(), boolText(offer->isForce), toText(item->type()), offer->version, offer->url));
    updateOtaInfo(item, *offer);
    if (item->status() == OtaStatus::none || !offer->isForce) {
        co_return;
    }
    _autoDownloadOrForceUpdate(item);
}

// Cases: no offer discards the stored one and sets none. An installed code at or above the offer's
// discards and keeps the offer with none. A new version, or no stored offer, discards and sets
// available. The same version in status none becomes available. The same version in any other
// status stays untouched, so download progress survives a repeated answer.
void SteloOta::updateOtaInfo(OtaItemPtr item, std::optional<OTAInfo> otaInfo) {
    // A copy: applying the answer frees the item's own.
    const std::optional<OTAInfo> stored = item->otaInfo();
    log.d(kSteloOtaTag, QStringLiteral("updateOtaInfo %1, exist otaInfo %2")
                            .arg(versionOrNull(otaInfo), versionOrNull(stored)));
    const auto discardStored = [&] {
        if (stored) {
            discardDownload(item->type(), *stored);
        }
    };
    if (!otaInfo) {
        discardStored();
        item->updateOtaInfo(OtaStatus::none, std::nullopt);
        return;
    }
    const qint64 offerCode = getVersionCodeFromFourStageName(otaInfo->version);
    const std::optional<QString> installed = OtaItemInfoExt::currentVersion(item->type());
    const qint64 installedCode = getVersionCodeFromFourStageName(installed);
    log.d(kSteloOtaTag, QStringLiteral("otaVersion %1 code %2, currentVersion %3 code %4")
                            .arg(otaInfo->version)
                            .arg(offerCode)
                            .arg(installed.value_or(QStringLiteral("null")))
                            .arg(installedCode));
    if (installedCode >= offerCode) {
        log.d(kSteloOtaTag, QStringLiteral("installed new version %1").arg(installedCode));
        discardStored();
        item->updateOtaInfo(OtaStatus::none, std::move(otaInfo));
        return;
    }
    if (!stored || stored->version != otaInfo->version) {
        log.d(kSteloOtaTag, QStringLiteral("newOtaInfo.version %1, item.otaInfo?.version %2")
                                .arg(otaInfo->version, versionOrNull(stored)));
        discardStored();
        item->updateOtaInfo(OtaStatus::available, std::move(otaInfo));
    } else if (item->status() == OtaStatus::none) {
        item->updateOtaInfo(OtaStatus::available, std::move(otaInfo));
    }
}

// Items that are downloaded, installing or installed are not downloaded again; otherwise the
// download runs detached and its errors are logged under the OTA tag.
void SteloOta::_autoDownloadOrForceUpdate(OtaItemPtr item) {
    const int status = item->status();
    if (status == OtaStatus::downloaded || status == OtaStatus::installing ||
        status == OtaStatus::installed) {
        log.d(kSteloOtaTag,
              QStringLiteral("_autoDownloadOrForceUpdate %1 already downloaded/installing/installed, skip")
                  .arg(toText(item->type())));
        return;
    }
    runDetached(_downloadOTA(item), kSteloOtaTag);
}

// Emits otaTypeChanged only when the overall type differs from the last one published.
void SteloOta::_onOtaItemChange() {
    const OtaUpdateType type = otaUpdateTypeOf(m_items);
    log.d(kSteloOtaTag, QStringLiteral("hasUpdate ") + toText(type));
    if (type != m_otaType) {
        m_otaType = type;
        emit otaTypeChanged();
    }
}

} // namespace stelo

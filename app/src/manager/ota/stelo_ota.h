#pragma once

// The update manager: learns which modules this PC may update, asks the backend for the newest
// version of each, keeps one update item per module, restores the items after a restart,
// downloads, verifies and installs updates, and publishes one overall update type.

#include "manager/base/base_async_mgr.h"
#include "manager/business/beans/query_support_ota_module.h"
#include "manager/ota/ota_file_check.h"
#include "manager/ota/ota_item.h"
#include "utils/download/download_service.h"
#include "utils/struct/module_type.h"
#include "utils/windows/windows_api.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPromise>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace stelo {

class BusinessApi;
class SpUtil;

// What the manager works with; the application's are the singletons, tests bring their own.
struct OtaServices {
    // The preferences store the items live in; the stored items are read once it is ready.
    SpUtil *store = nullptr;
    // Awaited before every backend query.
    BaseAsyncMgr *business = nullptr;
    std::function<BusinessApi &()> businessApi;
    // Who is asking for the module list: the PC and the displays plugged in now.
    std::function<QuerySupportOtaModuleReq()> bindInfo;
    DownloadService *downloads = nullptr;
    // The waits of installing and of the install poll, and the end of the application.
    InstallerHooks installer;
    // The check of a module's downloaded file against its offer, and the verified copy of it an
    // install runs; tests hold them to change the offer meanwhile.
    std::function<QCoro::Task<bool>(ModuleType, OTAInfo)> fileCheck = checkOtaFileInBackground;
    std::function<QCoro::Task<InstallerCopy>(ModuleType, OTAInfo, bool)> installerCopy =
        [](ModuleType owner, OTAInfo info, bool sweepStale) {
            return copyInstallerInBackground(owner, std::move(info), sweepStale);
        };

    static OtaServices application();
};

class SteloOta : public BaseAsyncMgr {
    Q_OBJECT
    Q_PROPERTY(int otaType READ otaTypeValue NOTIFY otaTypeChanged)

public:
    // What a check found: the offer's file, none (or a damaged one), or nothing to say because
    // the item's offer changed while the check ran.
    enum class OfferCheck { valid, invalid, offerChanged };

    static SteloOta &getInstance();
    explicit SteloOta(OtaServices services);

    OtaUpdateType otaType() const { return m_otaType; }
    int otaTypeValue() const { return static_cast<int>(m_otaType); }
    const QList<ModuleType> &moduleTypes() const { return m_moduleTypes; }
    const QList<OtaItemPtr> &items() const { return m_items; }
    // The download tasks started in this run, by task id.
    const QMap<QString, DownloadTask> &downloadTasks() const { return m_downloadTasks; }

    // Loads the module list from the backend; one load at a time, a second caller waits for it.
    QCoro::Task<> loadOtaItems();
    // One check of every item; throws when the item list changes under the pass.
    QCoro::Task<> checkAllOta(bool reloadItemList = true);
    // Asks the backend for an offer for the item of this module, if there is such an item.
    QCoro::Task<> checkOta(ModuleType type);
    OtaItemPtr getOtaItem(ModuleType type) const;
    // Applies the backend's answer (an offer or none) to an item.
    void updateOtaInfo(OtaItemPtr item, std::optional<OTAInfo> otaInfo);

    // Starts or continues the download of the item's offer once the backend is ready.
    void downloadOta(OtaItemPtr item);
    QCoro::Task<> pauseDownload(OtaItemPtr item);
    // Verifies the item's file; a missing or damaged one sets status 0 and gives false.
    QCoro::Task<bool> checkOtaFile(OtaItemPtr item);
    // The check before the install dialog: a damaged file drops the offer and asks the backend
    // again. An offer that changed meanwhile is left as the answer that changed it set it.
    QCoro::Task<OfferCheck> checkFileAndRollbackOta(OtaItemPtr item);
    // Verifies a private copy of the item's file as its offer is now and runs exactly that copy;
    // false when it did not start. Answers for the item wait until the install has ended; an
    // install whose offer changed in another way meanwhile is abandoned.
    QCoro::Task<bool> installOneOTA(OtaItemPtr item);
    // Deletes the file of the item's current offer; the path is taken at the call.
    QCoro::Task<> deleteOldFile(OtaItemPtr item);
    // Completes once the removal of what earlier runs left in the update folder, which the start
    // begins, has ended.
    QCoro::Task<> untilLeftoversSwept();
    // Follows the installed version of a 3D module until it is the offer's; a new poll of the
    // same item replaces a running one.
    QCoro::Task<> scheduleCheckInstallStatus(OtaItemPtr item);

    // "ModuleType.<value>_<version>"; "" without an offer.
    static QString taskIdOf(const OtaItem &item);
    static QString taskIdOf(ModuleType type, const OTAInfo &offer);

signals:
    void otaTypeChanged();

protected:
    QCoro::Task<> initInternal() override;

private:
    class InstallWindow;

    SteloOta();

    void reloadItems();
    QCoro::Task<> restoreItems();
    QCoro::Task<> restoreItem(OtaItemPtr item);
    QCoro::Task<> checkOne(OtaItemPtr item);
    QCoro::Task<> _checkOTAInternal(OtaItemPtr item);
    void _autoDownloadOrForceUpdate(OtaItemPtr item);
    QCoro::Task<> downloadWhenReady(OtaItemPtr item);
    QCoro::Task<> _downloadOTA(OtaItemPtr item);
    QCoro::Task<bool> _checkFile(ModuleType owner, OTAInfo info);
    // Checks the file of the offer the item held when the check began; a failed check of an
    // offer the item still holds sets status 0.
    QCoro::Task<OfferCheck> checkOffer(OtaItemPtr item, OTAInfo offer);
    // What a check of the offer the item held when it began means now.
    OfferCheck checkedOffer(const OtaItemPtr &item, const OTAInfo &offer, bool valid);
    // The install poll of a module other than the application, then the end of the installer
    // copy it ran once its installer has ended; the application's copy stays for its installer,
    // which outlives it, and goes at a later start.
    QCoro::Task<> followInstall(OtaItemPtr item, QString copy);
    QCoro::Task<> removeCopyOnceUnused(QString copy);
    // Starts the removal of what earlier runs and versions left in the update folder; installs
    // wait for its end, so that it never meets a copy of this run.
    void sweepLeftovers();
    // Completes once no install of the item runs.
    QCoro::Task<> untilInstallEnded(OtaItemPtr item);
    // An offer the item no longer holds: its download is cancelled, its kept part and its file
    // removed.
    void discardDownload(ModuleType type, const OTAInfo &offer);
    static void removeOfferFile(ModuleType type, const OTAInfo &offer);
    DownloadTask downloadTaskOf(ModuleType type, const OTAInfo &offer) const;
    void _initDownloadUpdates();
    void onTaskStatus(const QString &taskId, DownloadTaskStatus status);
    void onTaskProgress(const QString &taskId, double progress);
    OtaItemPtr itemOfTask(const QString &taskId) const;
    void _onOtaItemChange();

    OtaServices m_services;
    OtaUpdateType m_otaType = OtaUpdateType::none;
    QList<ModuleType> m_moduleTypes;
    QList<OtaItemPtr> m_items;
    QMap<QString, DownloadTask> m_downloadTasks;
    std::optional<QFuture<void>> m_loadCompleter;
    std::optional<QFuture<void>> m_leftoversSwept;
    // The newest install poll of each module.
    QMap<ModuleType, quint64> m_installPolls;
    struct RunningInstall {
        std::shared_ptr<QPromise<void>> end;
        // Answers wait only while the item is installing.
        bool whileInstalling = false;
    };
    // The items whose install runs.
    QHash<const OtaItem *, RunningInstall> m_installs;
};

} // namespace stelo

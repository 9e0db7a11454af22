#pragma once

// One updatable module's update state: the installed version, the newest offer, the download's
// progress and a status code. Every change of status or offer is written to the preferences
// store, so a running, paused or finished download survives a restart. Items notify on every
// change, so views can bind to them.

#include "manager/business/beans/query_ota.h"
#include "utils/json/ordered_json.h"
#include "utils/struct/module_type.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace stelo {

class SpUtil;

// The item statuses.
namespace OtaStatus {
constexpr int none = 0;
constexpr int available = 1;
constexpr int downloading = 2;
constexpr int paused = 3;
constexpr int downloaded = 4;
constexpr int installing = 5;
constexpr int installed = 6;
} // namespace OtaStatus

enum class OtaUpdateType { none, normal, force };
enum class PersistReason { updateStatus, updateOtaInfo };

QString toText(OtaUpdateType type);
QString toText(PersistReason reason);

class OtaItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(int type READ typeWire CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY changed)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(double downloadProcess READ downloadProcess NOTIFY changed)
    Q_PROPERTY(bool querying READ querying NOTIFY changed)
    Q_PROPERTY(bool hasOffer READ hasOffer NOTIFY changed)
    Q_PROPERTY(QString offerVersion READ offerVersion NOTIFY changed)
    Q_PROPERTY(bool offerIsForce READ offerIsForce NOTIFY changed)

public:
    // store: where the item saves itself; the application's preferences store when null.
    OtaItem(ModuleType type, QString name, QString currentVersion, double downloadProcess = 0.0,
            std::optional<OTAInfo> otaInfo = std::nullopt, int status = OtaStatus::none,
            SpUtil *store = nullptr);

    // The stored item of the module, or a fresh one when nothing readable is stored. Nothing
    // stored is no fault; a stored value that cannot be read is warned of.
    static std::shared_ptr<OtaItem> fromDb(ModuleType type, SpUtil *store = nullptr);
    // Throws JsonDecodeError when a key is missing or of the wrong kind.
    static std::shared_ptr<OtaItem> fromJson(const QJsonObject &json, SpUtil *store = nullptr);
    // A fresh item: title as name, installed version, status 0, no offer.
    static std::shared_ptr<OtaItem> fresh(ModuleType type, SpUtil *store = nullptr);

    ModuleType type() const { return m_type; }
    int typeWire() const { return wireValue(m_type); }
    const QString &name() const { return m_name; }
    const QString &currentVersion() const { return m_currentVersion; }
    const std::optional<OTAInfo> &otaInfo() const { return m_otaInfo; }
    double downloadProcess() const { return m_downloadProcess; }
    int status() const { return m_status; }
    bool querying() const { return m_querying; }
    bool hasOffer() const { return m_otaInfo.has_value(); }
    QString offerVersion() const { return m_otaInfo ? m_otaInfo->version : QString(); }
    bool offerIsForce() const { return m_otaInfo && m_otaInfo->isForce; }
    // Neither 0 nor 6.
    bool isPending() const { return m_status != OtaStatus::none && m_status != OtaStatus::installed; }

    // Changes that are not saved on their own: the next status or offer change carries them.
    void setCurrentVersion(const QString &version);
    void setQuerying(bool querying);
    // Takes over another item's state, so that whoever holds this one sees the other's; not saved.
    void adopt(const OtaItem &other);

    void updateStatus(int status);
    void updateOtaInfo(int status, std::optional<OTAInfo> otaInfo);
    // Back to "no update": version read again, status 0, no offer.
    void refreshItem();
    // Takes a rise of more than 0.0001, or exactly 0.0 or 1.0; never saved.
    void updateDownloadProcess(double progress);
    // Writes the current state under the item's key without waiting for the write.
    void save2Sp(PersistReason reason);

    OrderedJson toJson() const;
    QString toString() const;

    static QString storeKey(ModuleType type);

signals:
    void changed();

private:
    SpUtil &store() const;

    ModuleType m_type;
    QString m_name;
    QString m_currentVersion;
    std::optional<OTAInfo> m_otaInfo;
    double m_downloadProcess = 0.0;
    int m_status = OtaStatus::none;
    bool m_querying = false;
    SpUtil *m_store = nullptr;
};

using OtaItemPtr = std::shared_ptr<OtaItem>;

// force when an item is pending with a forced offer, else normal when any item is pending,
// else none.
OtaUpdateType otaUpdateTypeOf(const QList<OtaItemPtr> &items);

} // namespace stelo

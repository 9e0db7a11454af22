/*
 * Loads, changes and saves one module's update state. fromDb reads the item's JSON from the
 * preferences store and falls back to a fresh item when the entry is missing, malformed or under
 * the wrong type. fromJson checks each field strictly and throws JsonDecodeError on any bad field.
 * The setters change fields and emit changed; status and offer changes also call save2Sp, which
 * turns toJson into text and writes it on a detached task that nobody waits for. otaUpdateTypeOf
 * folds a list of items into one update type.
 */
#include "manager/ota/ota_item.h"

#include "manager/ota/ota_item_info_ext.h"
#include "utils/async/run_detached.h"
#include "utils/json/json_read.h"
#include "utils/log/fe_log.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace stelo {
namespace {

const QString kOtaItemTag = QStringLiteral("Ota");

// Below this a rise of the progress is not worth a redraw.
constexpr double kProgressStep = 0.0001;

// An absent key gives an undefined QJsonValue, which is not a string, so a missing key throws the
// same way a wrong kind does.
QString requiredString(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (!value.isString()) {
        throw JsonDecodeError(QStringLiteral("%1 must be a string, got %2").arg(key, json::typeName(value)));
    }
    return value.toString();
}

double requiredNumber(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (!value.isDouble()) {
        throw JsonDecodeError(QStringLiteral("%1 must be a number, got %2").arg(key, json::typeName(value)));
    }
    return value.toDouble();
}

// JSON numbers arrive as doubles, so only whole values from 0 to OtaStatus::installed (6) pass:
// 2.0 gives 2, while 2.5, -1 or 7 throw.
int requiredStatus(const QJsonObject &json, const QString &key) {
    const double number = requiredNumber(json, key);
    if (std::trunc(number) != number || number < 0 || number > OtaStatus::installed) {
        throw JsonDecodeError(QStringLiteral("%1 must be a status code, got %2").arg(key).arg(number));
    }
    return static_cast<int>(number);
}

// Key and text are taken by value because the coroutine outlives its caller's frame; the log line
// comes only after the write has finished.
QCoro::Task<> writeItem(SpUtil *store, QString key, QString json, PersistReason reason) {
    co_await store->setString(key, json);
    log.d(kOtaItemTag, QStringLiteral("save2Sp reason %1 save to sp %2").arg(toText(reason), json));
}

} // namespace

QString toText(OtaUpdateType type) {
    switch (type) {
    case OtaUpdateType::none:
        return QStringLiteral("none");
    case OtaUpdateType::normal:
        return QStringLiteral("normal");
    case OtaUpdateType::force:
        return QStringLiteral("force");
    }
    // Reached only for a value outside the enum, which gives empty text.
    return {};
}

QString toText(PersistReason reason) {
    return reason == PersistReason::updateStatus ? QStringLiteral("PersistReason.updateStatus")
                                                 : QStringLiteral("PersistReason.updateOtaInfo");
}

OtaItem::OtaItem(ModuleType type, QString name, QString currentVersion, double downloadProcess,
                 std::optional<OTAInfo> otaInfo, int status, SpUtil *store)
    : m_type(type)
    , m_name(std::move(name))
    , m_currentVersion(std::move(currentVersion))
    , m_otaInfo(std::move(otaInfo))
    , m_downloadProcess(downloadProcess)
    , m_status(status)
    , m_store(store) {}

QString OtaItem::storeKey(ModuleType type) {
    return SpKeys::otaItem(stelo::toText(type));
}

SpUtil &OtaItem::store() const {
    // A null m_store means the application-wide store, so items built without one share it.
    return m_store ? *m_store : SpUtil::getInstance();
}

std::shared_ptr<OtaItem> OtaItem::fresh(ModuleType type, SpUtil *store) {
    return std::make_shared<OtaItem>(type, OtaItemInfoExt::title(type),
                                     OtaItemInfoExt::currentVersion(type).value_or(QString()), 0.0,
                                     std::nullopt, OtaStatus::none, store);
}

std::shared_ptr<OtaItem> OtaItem::fromDb(ModuleType type, SpUtil *store) {
    SpUtil &preferences = store ? *store : SpUtil::getInstance();
    // Nothing stored yet is a normal state (the first start, a module never offered).
    if (!preferences.contains(storeKey(type))) {
        log.d(kOtaItemTag, QStringLiteral("fromDb type:%1 nothing stored").arg(stelo::toText(type)));
        // The fresh item is not written back here; the store keeps whatever it had until the next
        // status or offer change saves this module.
        return fresh(type, store);
    }
    const QString text = preferences.getString(storeKey(type), QString());
    try {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            throw JsonDecodeError(QStringLiteral("not a JSON object: ") + error.errorString());
        }
        // fromJson may throw; the catch below takes any std::exception, so an unreadable entry
        // never stops loading and yields a fresh item instead.
        auto item = fromJson(document.object(), store);
        // An item stored under another module's key belongs to nobody.
        if (item->type() != type) {
            throw JsonDecodeError(QStringLiteral("stored type ") + stelo::toText(item->type()));
        }
        return item;
    } catch (const std::exception &error) {
        log.w(kOtaItemTag, QStringLiteral("fromDb type:%1 failed").arg(stelo::toText(type)), error);
        return fresh(type, store);
    }
}

std::shared_ptr<OtaItem> OtaItem::fromJson(const QJsonObject &json, SpUtil *store) {
    // The type is not checked strictly: a missing or unknown name becomes ModuleType::unknown,
    // which the type check in fromDb then rejects unless unknown was asked for.
    const ModuleType type =
        moduleTypeFromText(json.value(QStringLiteral("type")).toString()).value_or(ModuleType::unknown);
    const QString name = requiredString(json, QStringLiteral("name"));
    const QString currentVersion = requiredString(json, QStringLiteral("currentVersion"));
    std::optional<OTAInfo> otaInfo;
    if (const auto offer = json::optionalObject(json, QStringLiteral("otaInfo"))) {
        otaInfo = OTAInfo::fromJson(*offer);
    }
    const double progress = requiredNumber(json, QStringLiteral("downloadProcess"));
    const int status = requiredStatus(json, QStringLiteral("status"));
    return std::make_shared<OtaItem>(type, name, currentVersion, progress, std::move(otaInfo), status, store);
}

// querying is written but fromJson never reads it, so it always comes back false after a load.
// Without an offer, a default OrderedJson stands in its place.
OrderedJson OtaItem::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("type"), stelo::toText(m_type)},
        {QStringLiteral("name"), m_name},
        {QStringLiteral("currentVersion"), m_currentVersion},
        {QStringLiteral("otaInfo"), m_otaInfo ? m_otaInfo->toJson() : OrderedJson()},
        {QStringLiteral("downloadProcess"), OrderedJson::fraction(m_downloadProcess)},
        {QStringLiteral("status"), m_status},
        {QStringLiteral("querying"), m_querying},
    });
}

QString OtaItem::toString() const {
    return QStringLiteral("\ntype: %1, name: %2, currentVersion: %3, otaInfo: %4, querying: %5, status: %6, "
                          "downloadProcess: %7")
        .arg(stelo::toText(m_type), m_name, m_currentVersion,
             m_otaInfo ? m_otaInfo->toJson().toText() : QStringLiteral("null"),
             m_querying ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(m_status)
        .arg(m_downloadProcess);
}

void OtaItem::setCurrentVersion(const QString &version) {
    if (version != m_currentVersion) {
        m_currentVersion = version;
        emit changed();
    }
}

// m_type, m_querying and m_store are left alone, so the item keeps its own store key and store.
void OtaItem::adopt(const OtaItem &other) {
    m_name = other.m_name;
    m_currentVersion = other.m_currentVersion;
    m_otaInfo = other.m_otaInfo;
    m_downloadProcess = other.m_downloadProcess;
    m_status = other.m_status;
    emit changed();
}

void OtaItem::setQuerying(bool querying) {
    if (querying != m_querying) {
        m_querying = querying;
        emit changed();
    }
}

// Emits and saves even when the status is unchanged.
void OtaItem::updateStatus(int status) {
    log.d(kOtaItemTag,
          QStringLiteral("updateStatus %1, currentProgress %2").arg(status).arg(m_downloadProcess));
    m_status = status;
    emit changed();
    save2Sp(PersistReason::updateStatus);
}

void OtaItem::updateOtaInfo(int status, std::optional<OTAInfo> otaInfo) {
    m_status = status;
    // A new or cleared offer makes the old download's progress meaningless, so it starts again
    // from 0.
    m_downloadProcess = 0.0;
    m_otaInfo = std::move(otaInfo);
    emit changed();
    save2Sp(PersistReason::updateOtaInfo);
}

void OtaItem::refreshItem() {
    log.d(
        kOtaItemTag,
        QStringLiteral("refreshItem type:%1 currentVersion:%2").arg(stelo::toText(m_type), m_currentVersion));
    // The installed version is read again first, so a finished install shows its new version; the
    // log above still shows the old one.
    m_currentVersion = OtaItemInfoExt::currentVersion(m_type).value_or(QString());
    m_status = OtaStatus::none;
    m_downloadProcess = 0.0;
    m_otaInfo.reset();
    m_querying = false;
    emit changed();
    save2Sp(PersistReason::updateOtaInfo);
}

void OtaItem::updateDownloadProcess(double progress) {
    log.d(kOtaItemTag,
          QStringLiteral("updateDownloadProcess %1, currentState %2").arg(progress).arg(m_status));
    // At 0.5, a report of 0.50005 is dropped (a rise of 0.00005) and 0.5002 is taken. A fall is
    // dropped unless it is exactly 0.0, so a restart of the download shows as a reset to zero.
    // Progress is never saved on its own.
    if (progress - m_downloadProcess > kProgressStep || progress == 1.0 || progress == 0.0) {
        m_downloadProcess = progress;
        emit changed();
    }
}

void OtaItem::save2Sp(PersistReason reason) {
    // Key and text are taken at the time of the call, so changes made later do not alter this
    // write.
    runDetached(writeItem(&store(), storeKey(m_type), toJson().toText(), reason), kOtaItemTag);
}

// Stops at the first pending item with a forced offer. For example, a downloaded normal offer
// followed by an available forced one gives force. An installed item with a forced offer gives
// none, because status 6 does not count as pending.
OtaUpdateType otaUpdateTypeOf(const QList<OtaItemPtr> &items) {
    bool pending = false;
    for (const OtaItemPtr &item : items) {
        if (!item->isPending()) {
            continue;
        }
        pending = true;
        if (item->offerIsForce()) {
            return OtaUpdateType::force;
        }
    }
    return pending ? OtaUpdateType::normal : OtaUpdateType::none;
}

} // namespace stelo

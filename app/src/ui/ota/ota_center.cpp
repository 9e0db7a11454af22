/*
 * Exposes the update manager to QML as a singleton. Property reads forward to the current manager,
 * and its otaTypeChanged is relayed so the three type properties refresh. Modules cross to QML as
 * wire integers and are converted back with moduleTypeFromWire; an integer that maps to no module
 * yields null, an empty string or no action. Operations take QML's raw OtaItem pointers and first
 * look up the manager's shared pointer, so an item the manager no longer holds is ignored.
 */
#include "ui/ota/ota_center.h"

#include "dimension/dimension.h"
#include "manager/environment/environment.h"
#include "manager/ota/ota_item_info_ext.h"
#include "manager/ota/stelo_ota.h"
#include "utils/async/run_detached.h"

#include <QJSEngine>

namespace stelo {
namespace {

const QString kOtaCenterTag = QStringLiteral("OtaCenter");

ModuleType ownModule() {
    // The full edition updates the stelo module; any other edition updates steloLite.
    return Dimension::getInstance().isFull() ? ModuleType::stelo : ModuleType::steloLite;
}

} // namespace

OtaCenter::OtaCenter() {
    // Connects to the application's manager from the start.
    setManager(nullptr);
}

OtaCenter &OtaCenter::instance() {
    // Allocated once and never deleted, so it outlives every engine that uses it.
    static auto *center = new OtaCenter;
    return *center;
}

OtaCenter *OtaCenter::create(QQmlEngine *, QJSEngine *) {
    // Keeps the JavaScript engine from deleting the instance when QML drops it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void OtaCenter::setManager(SteloOta *manager) {
    // If the previous manager is already gone, the QPointer is null and there is nothing to
    // disconnect.
    if (m_manager) {
        disconnect(m_manager, nullptr, this, nullptr);
    }
    m_manager = manager != nullptr ? manager : &SteloOta::getInstance();
    connect(m_manager, &SteloOta::otaTypeChanged, this, &OtaCenter::otaTypeChanged);
    // The new manager may have a different type, so the properties refresh at once.
    emit otaTypeChanged();
}

SteloOta &OtaCenter::manager() const {
    return *m_manager;
}

int OtaCenter::otaType() const {
    return manager().otaTypeValue();
}

bool OtaCenter::hasUpdate() const {
    return manager().otaType() != OtaUpdateType::none;
}

bool OtaCenter::forced() const {
    return manager().otaType() == OtaUpdateType::force;
}

int OtaCenter::appModule() {
    return wireValue(ownModule());
}

QString OtaCenter::versionName() {
    return Environment::getInstance().versionName();
}

QVariantList OtaCenter::rowModules() const {
    QVariantList rows;
    // The order here fixes the rows' order; a module the manager does not update gets no row.
    for (ModuleType type : {ownModule(), ModuleType::nerinDepth3d, ModuleType::hv3dApp}) {
        if (manager().moduleTypes().contains(type)) {
            rows << wireValue(type);
        }
    }
    return rows;
}

OtaItem *OtaCenter::item(int module) const {
    const std::optional<ModuleType> type = moduleTypeFromWire(module);
    OtaItem *found = type ? manager().getOtaItem(*type).get() : nullptr;
    if (found != nullptr) {
        // The item stays owned by the manager's shared pointer; JavaScript must not collect it.
        QJSEngine::setObjectOwnership(found, QJSEngine::CppOwnership);
    }
    return found;
}

QString OtaCenter::title(int module) {
    const std::optional<ModuleType> type = moduleTypeFromWire(module);
    return type ? OtaItemInfoExt::title(*type) : QString();
}

QString OtaCenter::desc(int module) {
    const std::optional<ModuleType> type = moduleTypeFromWire(module);
    return type ? OtaItemInfoExt::desc(*type) : QString();
}

OtaItemPtr OtaCenter::shared(const OtaItem *item) const {
    // A linear search by address; an item not found gives null.
    for (const OtaItemPtr &held : manager().items()) {
        if (held.get() == item) {
            return held;
        }
    }
    return nullptr;
}

void OtaCenter::check(int module) {
    if (const std::optional<ModuleType> type = moduleTypeFromWire(module)) {
        // The check task is not awaited; it runs detached under the centre's tag.
        runDetached(manager().checkOta(*type), kOtaCenterTag);
    }
}

void OtaCenter::download(OtaItem *item) {
    if (OtaItemPtr held = shared(item)) {
        manager().downloadOta(held);
    }
}

void OtaCenter::pause(OtaItem *item) {
    if (OtaItemPtr held = shared(item)) {
        runDetached(manager().pauseDownload(held), kOtaCenterTag);
    }
}

} // namespace stelo

#pragma once

// The updatable modules as the backend names them. The declaration order and the integer on
// the wire differ (10 belongs to no module), so the two are never mixed up: stored update
// items keep the text form, the backend gets the wire integer.

#include <QString>

#include <array>
#include <optional>

namespace stelo {

enum class ModuleType {
    unknown,
    launcher,
    settings,
    component3d,
    bios,
    handFirmwareLeft,
    handFirmwareRight,
    handFirmwareReceiver,
    gpuDriver,
    modLauncher,
    stelo,
    steloLite,
    nerinDepth3d,
    hv3dApp,
    launcherDemo,
};

// Every value in declaration order.
const std::array<ModuleType, 15> &allModuleTypes();

int wireValue(ModuleType type);
// The value's name, e.g. "nerinDepth3d".
QString moduleTypeName(ModuleType type);
// "ModuleType.nerinDepth3d".
QString toText(ModuleType type);
// The first value (in declaration order) whose wire integer is the given one.
std::optional<ModuleType> moduleTypeFromWire(qint64 wire);
// The value whose text form is the given one ("ModuleType.stelo").
std::optional<ModuleType> moduleTypeFromText(const QString &text);

// The application's own module: stelo in the full edition, steloLite in the lite one.
ModuleType ownModuleType();

} // namespace stelo

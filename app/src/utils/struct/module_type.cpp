#include "utils/struct/module_type.h"

#include "dimension/dimension.h"

namespace stelo {
namespace {

struct ModuleTypeEntry {
    ModuleType type;
    int wire;
    const char *name;
};

constexpr std::array<ModuleTypeEntry, 15> entries{{
    {ModuleType::unknown, 0, "unknown"},
    {ModuleType::launcher, 1, "launcher"},
    {ModuleType::settings, 2, "settings"},
    {ModuleType::component3d, 3, "component3d"},
    {ModuleType::bios, 4, "bios"},
    {ModuleType::handFirmwareLeft, 5, "handFirmwareLeft"},
    {ModuleType::handFirmwareRight, 6, "handFirmwareRight"},
    {ModuleType::handFirmwareReceiver, 7, "handFirmwareReceiver"},
    {ModuleType::gpuDriver, 8, "gpuDriver"},
    {ModuleType::modLauncher, 9, "modLauncher"},
    {ModuleType::stelo, 11, "stelo"},
    {ModuleType::steloLite, 12, "steloLite"},
    {ModuleType::nerinDepth3d, 13, "nerinDepth3d"},
    {ModuleType::hv3dApp, 14, "hv3dApp"},
    {ModuleType::launcherDemo, 101, "launcherDemo"},
}};

const ModuleTypeEntry &entryOf(ModuleType type) {
    return entries.at(static_cast<std::size_t>(type));
}

} // namespace

const std::array<ModuleType, 15> &allModuleTypes() {
    static const std::array<ModuleType, 15> values = [] {
        std::array<ModuleType, 15> all{};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            all[i] = entries[i].type;
        }
        return all;
    }();
    return values;
}

int wireValue(ModuleType type) {
    return entryOf(type).wire;
}

QString moduleTypeName(ModuleType type) {
    return QString::fromLatin1(entryOf(type).name);
}

QString toText(ModuleType type) {
    return QStringLiteral("ModuleType.") + moduleTypeName(type);
}

std::optional<ModuleType> moduleTypeFromWire(qint64 wire) {
    for (const ModuleTypeEntry &entry : entries) {
        if (entry.wire == wire) {
            return entry.type;
        }
    }
    return std::nullopt;
}

std::optional<ModuleType> moduleTypeFromText(const QString &text) {
    for (const ModuleTypeEntry &entry : entries) {
        if (text == toText(entry.type)) {
            return entry.type;
        }
    }
    return std::nullopt;
}

ModuleType ownModuleType() {
    return Dimension::getInstance().isFull() ? ModuleType::stelo : ModuleType::steloLite;
}

} // namespace stelo

#pragma once

// The game library's enums. Their values travel by name (the pages, the preferences and the two
// editions list some of them in different orders), so every enum has a name table here; the
// three that arrive as numbers in the mod list are read through a checked index, because the
// list comes from outside.

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace stelo {

// Launcher of a mod-list entry and of SteloGameDao.platformType (0 unknown, 1 steam, 2 vortia,
// 3 epic). LocalApp.platformType uses other numbers (3 Steam, 4 Epic Games, 5 Vortia).
enum class GamePlatformType { unknown, steam, vortia, epic };
// origin3D: a game that renders 3D by itself and needs no mod.
enum class GameType { unknown, mod3D, origin3D };
enum class GameSource { unknown, official, third };
// A game's mod as the pages show it.
enum class SteloState {
    appNotInstall,
    steloNotInstall,
    steloInstalling,
    steloInstalled,
    steloReinstalling,
    steloNeedUpdate,
    steloUpdating
};
// A game's quality configuration file as the pages show it.
enum class ConfigState {
    needNotConfig,
    manualInstall,
    notInstall,
    installing,
    installed,
    configError,
    needUpdate,
    updating,
    reinstalling
};
// How a game with an installed mod starts; stored as SteloGameDao.prefer3D.
enum class PreferMode { mode3D, mode2D };

template <typename E> struct EnumNames;

template <> struct EnumNames<GamePlatformType> {
    static constexpr const char *type = "GamePlatformType";
    static constexpr std::array<const char *, 4> values{"unknown", "steam", "vortia", "epic"};
};
template <> struct EnumNames<GameType> {
    static constexpr const char *type = "GameType";
    static constexpr std::array<const char *, 3> values{"unknown", "mod3D", "origin3D"};
};
template <> struct EnumNames<GameSource> {
    static constexpr const char *type = "GameSource";
    static constexpr std::array<const char *, 3> values{"unknown", "official", "third"};
};
template <> struct EnumNames<SteloState> {
    static constexpr const char *type = "SteloState";
    static constexpr std::array<const char *, 7> values{
        "appNotInstall",     "steloNotInstall", "steloInstalling", "steloInstalled",
        "steloReinstalling", "steloNeedUpdate", "steloUpdating"};
};
template <> struct EnumNames<ConfigState> {
    static constexpr const char *type = "ConfigState";
    static constexpr std::array<const char *, 9> values{"needNotConfig", "manualInstall", "notInstall",
                                                        "installing",    "installed",     "configError",
                                                        "needUpdate",    "updating",      "reinstalling"};
};
template <> struct EnumNames<PreferMode> {
    static constexpr const char *type = "PreferMode";
    static constexpr std::array<const char *, 2> values{"mode3D", "mode2D"};
};

// The value's own name ("steam").
template <typename E> QString valueName(E value) {
    return QString::fromLatin1(EnumNames<E>::values.at(static_cast<std::size_t>(value)));
}

// The text form: type name, a dot, the value name ("GamePlatformType.steam").
template <typename E> QString enumText(E value) {
    return QString::fromLatin1(EnumNames<E>::type) + QLatin1Char('.') + valueName(value);
}

// The value with this name, or none.
template <typename E> std::optional<E> enumFromName(QStringView name) {
    const auto &values = EnumNames<E>::values;
    for (std::size_t index = 0; index < values.size(); ++index) {
        if (name == QLatin1String(values.at(index))) {
            return static_cast<E>(index);
        }
    }
    return std::nullopt;
}

// The value at this position; a number outside the enum gives its first value (unknown).
template <typename E> E enumFromIndex(qint64 index) {
    const auto size = static_cast<qint64>(EnumNames<E>::values.size());
    return index >= 0 && index < size ? static_cast<E>(index) : E{};
}

// The launcher of a LocalApp (3 Steam, 4 Epic Games, 5 Vortia) as a GamePlatformType; any other
// number is unknown.
GamePlatformType gamePlatformOfLocalApp(qint64 localAppPlatformType);

// The localised texts the pages show for the two states.
class SteloStateExt {
public:
    static QString stateName(SteloState state);
};

class ConfigStateExt {
public:
    static QString stateName(ConfigState state);
};

} // namespace stelo

/*
 * Defines the value record that QML receives for each game. The plain fields hold the data. The
 * Q_GADGET properties expose those fields: optionals go through accessors that turn an empty
 * optional into a null variant, and enums go through name accessors. QML therefore sees names and
 * nulls rather than enum numbers and empty variants. The two text properties pass the states
 * through the localised tables of mod_enums on each read. The defaulted comparison compares every
 * field.
 */
#pragma once

// The view record of one game on the library pages: a game of the mod list joined with the
// installed game and the stored mod row, or an installed game that no list entry covers. Built
// anew on every recompute and never changed afterwards. It reaches QML as a value type: absent
// values read as null, enum values as their names ("steloInstalled").

#include "manager/mod/state/mod_enums.h"
#include "utils/struct/local_app.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace stelo {

struct GameVO {
    // Q_GADGET gives properties without QObject, so the record copies as a plain value and has no
    // signals, matching CONSTANT on each property.
    Q_GADGET
    Q_PROPERTY(bool isSupport MEMBER isSupport CONSTANT)
    Q_PROPERTY(qint64 gameId MEMBER gameId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QVariant platformGameId READ platformGameIdValue CONSTANT)
    Q_PROPERTY(QVariant platformGameSubId READ platformGameSubIdValue CONSTANT)
    Q_PROPERTY(QString platform READ platformName CONSTANT)
    Q_PROPERTY(QString source READ sourceName CONSTANT)
    Q_PROPERTY(QString type READ typeName CONSTANT)
    Q_PROPERTY(QVariant modVersion READ modVersionValue CONSTANT)
    Q_PROPERTY(QVariant installedModVersion READ installedModVersionValue CONSTANT)
    Q_PROPERTY(bool useConfigFile MEMBER useConfigFile CONSTANT)
    Q_PROPERTY(QVariant configStateCode READ configStateCodeValue CONSTANT)
    Q_PROPERTY(QString modState READ modStateName CONSTANT)
    Q_PROPERTY(QString configState READ configStateName CONSTANT)
    Q_PROPERTY(QVariant appId READ appIdValue CONSTANT)
    Q_PROPERTY(QVariant tutorialUrl READ tutorialUrlValue CONSTANT)
    Q_PROPERTY(QVariant launchCmd READ launchCmdValue CONSTANT)
    Q_PROPERTY(QVariant backgroundImageUrl READ backgroundImageUrlValue CONSTANT)
    Q_PROPERTY(QVariant coverImageUrl READ coverImageUrlValue CONSTANT)
    Q_PROPERTY(qint64 addTimeMillis MEMBER addTimeMillis CONSTANT)
    Q_PROPERTY(QVariant iconPath READ iconPathValue CONSTANT)
    Q_PROPERTY(QVariant preferMode READ preferModeValue CONSTANT)
    Q_PROPERTY(QVariant exeBaseName READ exeBaseNameValue CONSTANT)
    Q_PROPERTY(QVariant showTag READ showTagValue CONSTANT)
    // The localised state texts the pages show.
    Q_PROPERTY(QString modStateText READ modStateText CONSTANT)
    Q_PROPERTY(QString configStateText READ configStateText CONSTANT)

public:
    // Compares every member in declaration order, optionals included. An absent optional equals
    // only another absent one.
    bool operator==(const GameVO &) const = default;

    bool isSupport = false;
    // -1 marks a record without a mod-list entry; notSupportToVO sets it explicitly, buildVO sets
    // the entry id.
    qint64 gameId = -1;
    QString name;
    std::optional<QString> platformGameId;
    std::optional<QString> platformGameSubId;
    GamePlatformType platform = GamePlatformType::unknown;
    GameSource source = GameSource::unknown;
    GameType type = GameType::unknown;
    std::optional<qint64> modVersion;
    std::optional<qint64> installedModVersion;
    bool useConfigFile = false;
    std::optional<qint64> configStateCode;
    SteloState modState = SteloState::steloNotInstall;
    ConfigState configState = ConfigState::notInstall;
    std::optional<QString> appId;
    std::optional<QString> tutorialUrl;
    std::optional<QString> launchCmd;
    std::optional<QString> backgroundImageUrl;
    std::optional<QString> coverImageUrl;
    // -1 when there is no installed game or the installed game has no add time.
    qint64 addTimeMillis = -1;
    std::optional<QString> iconPath;
    // Stays empty on records from notSupportToVO. buildVO always sets it, choosing mode2D only for
    // a stored row whose prefer3D is false.
    std::optional<PreferMode> preferMode;
    std::optional<QString> exeBaseName;
    // notSupportToVO sets 0; buildVO takes it from the entry's platform information and leaves it
    // empty when there is none.
    std::optional<qint64> showTag;

    // Each name goes through valueName, which indexes the enum's name table with at(). For
    // example, platform steam reads as "steam".
    QString platformName() const { return valueName(platform); }
    QString sourceName() const { return valueName(source); }
    QString typeName() const { return valueName(type); }
    QString modStateName() const { return valueName(modState); }
    QString configStateName() const { return valueName(configState); }
    // S::current() is read on every call, so the text follows the language in force when QML reads
    // the property.
    QString modStateText() const { return SteloStateExt::stateName(modState); }
    QString configStateText() const { return ConfigStateExt::stateName(configState); }

    QVariant platformGameIdValue() const { return nullable(platformGameId); }
    QVariant platformGameSubIdValue() const { return nullable(platformGameSubId); }
    QVariant modVersionValue() const { return nullable(modVersion); }
    QVariant installedModVersionValue() const { return nullable(installedModVersion); }
    QVariant configStateCodeValue() const { return nullable(configStateCode); }
    QVariant appIdValue() const { return nullable(appId); }
    QVariant tutorialUrlValue() const { return nullable(tutorialUrl); }
    QVariant launchCmdValue() const { return nullable(launchCmd); }
    QVariant backgroundImageUrlValue() const { return nullable(backgroundImageUrl); }
    QVariant coverImageUrlValue() const { return nullable(coverImageUrl); }
    QVariant iconPathValue() const { return nullable(iconPath); }
    // PreferMode needs its own branch: nullable would wrap the enum value itself, while here it
    // becomes its name ("mode2D") or null.
    QVariant preferModeValue() const { return preferMode ? QVariant(valueName(*preferMode)) : nullValue(); }
    QVariant exeBaseNameValue() const { return nullable(exeBaseName); }
    QVariant showTagValue() const { return nullable(showTag); }

private:
    // A variant holding std::nullptr_t; an invalid QVariant would reach QML as undefined rather
    // than null.
    static QVariant nullValue() { return QVariant::fromValue(nullptr); }
    // An engaged optional puts the value itself into the variant, for example modVersion 7 gives a
    // qint64 variant of 7. An empty optional gives the null variant.
    template <typename T> static QVariant nullable(const std::optional<T> &value) {
        return value ? QVariant::fromValue(*value) : nullValue();
    }
};

using GameVOList = QList<GameVO>;

class NotSupportAppExt {
public:
    // The view record of an installed game that no list entry covers.
    static GameVO notSupportToVO(const LocalApp &app);
};

} // namespace stelo

// Registers GameVO with the meta-type system so QVariant::fromValue can hold it, as toVariants in
// the repository does.
Q_DECLARE_METATYPE(stelo::GameVO)

/*
 * Lists, for each of the three record types, the columns its collection reads and writes, sorted
 * by column name. Each column pairs a name with a member pointer through a record_columns.h
 * helper. The helper chosen fixes how an absent or null value is stored and read back. Changing a
 * field from optionalLong to optionalString, for example, turns its absent value from the smallest
 * 64-bit number into NULL in the file.
 */
#include "manager/database/record_schemas.h"

namespace stelo {

// LocalApp has three required strings: appId, appName and version. A NULL one reads back as a null
// QString and is written again as the text "", not NULL. platformType is a required long, so NULL
// reads as the smallest 64-bit value. "select" is an optional bool that readSelected filters on;
// any nonzero stored number reads as true.
QList<RecordColumn<LocalApp>> localAppColumns() {
    using R = LocalApp;
    return {
        optionalLong<R>(QStringLiteral("addTimeMillis"), &R::addTimeMillis),
        requiredString<R>(QStringLiteral("appId"), &R::appId),
        requiredString<R>(QStringLiteral("appName"), &R::appName),
        optionalString<R>(QStringLiteral("bgImageUri"), &R::bgImageUri),
        optionalString<R>(QStringLiteral("configurationBackgroundUri"), &R::configurationBackgroundUri),
        optionalString<R>(QStringLiteral("configurationImageUri"), &R::configurationImageUri),
        optionalString<R>(QStringLiteral("exeBaseName"), &R::exeBaseName),
        optionalString<R>(QStringLiteral("exeCopyright"), &R::exeCopyright),
        optionalString<R>(QStringLiteral("exeDesc"), &R::exeDesc),
        optionalString<R>(QStringLiteral("exeOriginName"), &R::exeOriginName),
        optionalString<R>(QStringLiteral("exeProduceName"), &R::exeProduceName),
        optionalString<R>(QStringLiteral("headerImageUri"), &R::headerImageUri),
        optionalString<R>(QStringLiteral("iconPath"), &R::iconPath),
        optionalString<R>(QStringLiteral("imageUri"), &R::imageUri),
        optionalString<R>(QStringLiteral("installPath"), &R::installPath),
        optionalLong<R>(QStringLiteral("installTimeMillis"), &R::installTimeMillis),
        optionalString<R>(QStringLiteral("launchCmd"), &R::launchCmd),
        optionalString<R>(QStringLiteral("launchParams"), &R::launchParams),
        optionalBool<R>(QStringLiteral("newInstalled"), &R::newInstalled),
        requiredLong<R>(QStringLiteral("platformType"), &R::platformType),
        optionalBool<R>(QStringLiteral("select"), &R::select),
        optionalBool<R>(QStringLiteral("smallIcon"), &R::smallIcon),
        optionalString<R>(QStringLiteral("uninstallCmd"), &R::uninstallCmd),
        optionalBool<R>(QStringLiteral("use3D"), &R::use3D),
        requiredString<R>(QStringLiteral("version"), &R::version),
    };
}

// SteloGameDao has four required longs (gameId, gameSource, gameType, platformType) and one
// required string, gameName. An absent optional long such as configVersion is written as the
// smallest 64-bit value and reads back as absent. A real value equal to that number therefore
// comes back absent too.
QList<RecordColumn<SteloGameDao>> steloGameDaoColumns() {
    using R = SteloGameDao;
    return {
        optionalString<R>(QStringLiteral("backgroundImageUrl"), &R::backgroundImageUrl),
        optionalLong<R>(QStringLiteral("configPathType"), &R::configPathType),
        optionalString<R>(QStringLiteral("configRelativePath"), &R::configRelativePath),
        optionalLong<R>(QStringLiteral("configStateCode"), &R::configStateCode),
        optionalString<R>(QStringLiteral("configUrl"), &R::configUrl),
        optionalLong<R>(QStringLiteral("configVersion"), &R::configVersion),
        optionalString<R>(QStringLiteral("coverImageUrl"), &R::coverImageUrl),
        requiredLong<R>(QStringLiteral("gameId"), &R::gameId),
        requiredString<R>(QStringLiteral("gameName"), &R::gameName),
        requiredLong<R>(QStringLiteral("gameSource"), &R::gameSource),
        requiredLong<R>(QStringLiteral("gameType"), &R::gameType),
        optionalString<R>(QStringLiteral("modRelativePath"), &R::modRelativePath),
        optionalLong<R>(QStringLiteral("modVersion"), &R::modVersion),
        optionalString<R>(QStringLiteral("platformGameId"), &R::platformGameId),
        optionalString<R>(QStringLiteral("platformGameSubId"), &R::platformGameSubId),
        requiredLong<R>(QStringLiteral("platformType"), &R::platformType),
        optionalBool<R>(QStringLiteral("prefer3D"), &R::prefer3D),
        optionalLong<R>(QStringLiteral("showTag"), &R::showTag),
        optionalString<R>(QStringLiteral("tutorialUrl"), &R::tutorialUrl),
        optionalBool<R>(QStringLiteral("useConfigFile"), &R::useConfigFile),
    };
}

// spliceType is the only enumeration column. It is written as its ordinal cast to 32 bits, and as
// the smallest 32-bit value when absent. Every non-null stored number, that one included, is
// passed to win3dMediaSpliceFromOrdinal on reading.
QList<RecordColumn<Windows3DMedia>> windows3DMediaColumns() {
    using R = Windows3DMedia;
    return {
        requiredLong<R>(QStringLiteral("addTimestamp"), &R::addTimestamp),
        optionalString<R>(QStringLiteral("encodeFormat"), &R::encodeFormat),
        requiredLong<R>(QStringLiteral("fileSize"), &R::fileSize),
        optionalBool<R>(QStringLiteral("is3D"), &R::is3D),
        requiredString<R>(QStringLiteral("name"), &R::name),
        requiredString<R>(QStringLiteral("path"), &R::path),
        optionalEnum<R, Win3dMediaSplice>(QStringLiteral("spliceType"), &R::spliceType,
                                          &win3dMediaSpliceFromOrdinal),
        optionalLong<R>(QStringLiteral("videoHeight"), &R::videoHeight),
        optionalLong<R>(QStringLiteral("videoLength"), &R::videoLength),
        optionalString<R>(QStringLiteral("videoThumbnailPath"), &R::videoThumbnailPath),
        optionalLong<R>(QStringLiteral("videoWidth"), &R::videoWidth),
    };
}

} // namespace stelo

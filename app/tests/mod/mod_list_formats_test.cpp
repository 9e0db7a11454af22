/*
 * Checks how mod lists in two JSON layouts are decoded and turned into game rows. The current
 * layout has a numeric update_time and a games array. The older layout has a "list" of mods, each
 * with a support_list of games. ModListLoader::decodeModList turns either layout into a SteloList,
 * and a document that fits neither throws JsonDecodeError. SteloGameBeanExt then takes each game's
 * platform from the first number in "platforms", and from that gives its platform info and a
 * SteloGameDao row. The helpers parse, entry, olderGame and olderList build the JSON text that the
 * tests feed in.
 */
#include "manager/mod/list/mod_list_loader.h"
#include "manager/mod/list/stelo_game_bean_ext.h"
#include "manager/mod/list/windows_3d_mod_list_bean.h"
#include "utils/json/json_read.h"

#include "support/qt_printers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// Text that is not valid JSON gives a null QJsonDocument, which is not an array, so the result is
// an empty object and the decoder sees a document with no members.
QJsonValue parse(const QByteArray &text) {
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Wraps the required members of a current-layout game around the given text. That text must begin
// with a comma, because it is spliced in just before the closing brace.
SteloGameBean entry(const QByteArray &members) {
    return SteloGameBean::fromJson(
        parse(R"({"id":7,"name":"G","platforms":[1],"game_type":1,"game_source":1)" + members + "}")
            .toObject());
}

// Fractional numbers are cut toward zero: id 12.9 gives 12, platform 3.7 gives 3 and
// config_path_type -2.5 gives -2. The first platform number, 3, selects epic even though 1 follows
// it.
TEST(ModListFormats, CurrentFormatKeepsEveryFieldAndTruncatesNumbers) {
    const SteloList list = ModListLoader::decodeModList(parse(R"({"update_time":1.5,"games":[
        {"id":12.9,"name":"Glacier","platforms":[3.7,1],"game_type":1,"game_source":2,"use_config_file":true,
         "epic_config":{"epic_id":"e1","epic_slug_id":"slug","mod_relative_path":"G/bin","config_path_type":-2.5,
                        "config_relative_path":"c.ini","show_tag":1},
         "mod_file":{"version":4,"md5":"aa","url":"http://h/m.zip"},
         "config_file":{"version":2,"md5":"bb","url":"http://h/c.ini"},
         "tutorial_url":"http://h/t","background_image_url":"http://h/b","cover_image_url":"http://h/c"}]})"));
    ASSERT_EQ(list.games.size(), 1);
    const SteloGameBean &game = list.games.first();
    EXPECT_EQ(game.id, 12);
    EXPECT_EQ(game.platforms, (QList<qint64>{3, 1}));
    EXPECT_EQ(SteloGameBeanExt::gamePlatform(game), GamePlatformType::epic);
    EXPECT_EQ(game.epicConfig->configPathType, -2);
    EXPECT_EQ(game.modFile->md5, QStringLiteral("aa"));
    EXPECT_EQ(game.configFile->md5, QStringLiteral("bb"));
    EXPECT_EQ(game.coverImageUrl, QStringLiteral("http://h/c"));
    EXPECT_FALSE(game.steamConfig.has_value());
}

// Each text must throw JsonDecodeError. Failing the current layout is not enough, because the
// decoder also tries the older layout before giving up.
TEST(ModListFormats, DocumentsInNeitherFormatAreRejected) {
    const QList<QByteArray> rejected{
        R"({"games":[]})",                      // no update_time: the older format fails too
        R"({"update_time":"2025","games":[]})", // update_time as text
        R"([{"update_time":1,"games":[]}])",    // an array
        R"({"update_time":1,"games":[{"id":"1","name":"G","platforms":[],"game_type":1,"game_source":1}]})",
        R"({"update_time":1,"games":[{"id":1,"name":"G","game_type":1,"game_source":1}]})",
        R"({"update_time":1,"games":[{"id":1,"name":"G","platforms":["1"],"game_type":1,"game_source":1}]})",
        R"({"update_time":1,"games":[{"id":1,"name":"G","platforms":[1],"game_type":1,"game_source":1,
            "mod_file":{"version":1,"url":"u"}}]})",                     // md5 is required
        R"({"update_time":1,"games":[{"id":1,"name":"G","platforms":[1],"game_type":1,"game_source":1,
            "steam_config":{"mod_relative_path":"x"}}]})",               // steam_id is required
        R"({"list":[{"mod_url":"u","mod_md5":"m","support_list":[]}]})", // older format without mod_id
    };
    for (const QByteArray &text : rejected) {
        EXPECT_THROW(ModListLoader::decodeModList(parse(text)), JsonDecodeError) << text.toStdString();
    }
}

// Each case lists the platform, platform id and platform sub id expected from one game's members.
// Only the first element of "platforms" is used to choose the platform.
TEST(ModListFormats, PlatformInfoAndRowFollowTheFirstPlatformNumber) {
    struct Case {
        const char *name;
        QByteArray members;
        GamePlatformType platform;
        std::optional<QString> platformGameId;
        std::optional<QString> platformGameSubId;
    };
    const QByteArray steam = R"(,"steam_config":{"steam_id":"570","mod_relative_path":"S","show_tag":2})";
    const QByteArray epic = R"(,"epic_config":{"epic_id":"e","epic_slug_id":"slug","mod_relative_path":"E"})";
    const QByteArray vortia = R"(,"vortia_config":{"vortia_id":"v9","mod_relative_path":"V"})";
    // A platform number that has no config part still names the platform but gives no id. The
    // numbers 9 and -1, and an empty list, all give unknown.
    const QList<Case> cases{
        {"steam", R"(,"platforms":[1])" + steam + epic, GamePlatformType::steam, QStringLiteral("570"),
         std::nullopt},
        {"epic", R"(,"platforms":[3,1])" + steam + epic, GamePlatformType::epic, QStringLiteral("e"),
         QStringLiteral("slug")},
        {"vortia", R"(,"platforms":[2])" + vortia, GamePlatformType::vortia, QStringLiteral("v9"),
         std::nullopt},
        {"steam without its part", R"(,"platforms":[1])" + epic, GamePlatformType::steam, std::nullopt,
         std::nullopt},
        {"empty platforms", R"(,"platforms":[])" + steam, GamePlatformType::unknown, std::nullopt,
         std::nullopt},
        {"number out of range", R"(,"platforms":[9])" + steam, GamePlatformType::unknown, std::nullopt,
         std::nullopt},
        {"negative number", R"(,"platforms":[-1])" + steam, GamePlatformType::unknown, std::nullopt,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SteloGameBean game = SteloGameBean::fromJson(
            parse(R"({"id":7,"name":"G","game_type":1,"game_source":1)" + c.members + "}").toObject());
        EXPECT_EQ(SteloGameBeanExt::gamePlatform(game), c.platform);
        const auto info = SteloGameBeanExt::gamePlatformInfo(game);
        // Only platformGameId is compared here; the epic slug is checked through the row's
        // platformGameSubId instead.
        EXPECT_EQ(info ? std::optional(info->platformGameId) : std::nullopt, c.platformGameId);
        const SteloGameDao row = SteloGameBeanExt::toDao(game);
        EXPECT_EQ(row.platformType, static_cast<qint64>(c.platform));
        EXPECT_EQ(row.platformGameId, c.platformGameId);
        EXPECT_EQ(row.platformGameSubId, c.platformGameSubId);
        // The row carries a mod path exactly when it carries a platform id, so both come from the
        // same selected config part.
        EXPECT_EQ(row.modRelativePath.has_value(), c.platformGameId.has_value());
    }
}

// The full entry's steam_config, mod_file, config_file and image links are copied into the row.
// Fields outside this expected set must stay at their defaults for the rows to compare equal.
TEST(ModListFormats, RowCarriesTheEntryAndLeavesTheWritersFieldsUnset) {
    const SteloGameDao full = SteloGameBeanExt::toDao(entry(
        R"(,"use_config_file":true,"steam_config":{"steam_id":"570","mod_relative_path":"S","config_path_type":3,
           "config_relative_path":"c.ini","show_tag":2},"mod_file":{"version":5,"md5":"m","url":"u"},
           "config_file":{"version":6,"md5":"c","url":"http://h/c"},"tutorial_url":"t","background_image_url":"b",
           "cover_image_url":"c")"));
    SteloGameDao expected(7, QStringLiteral("G"), 1, 1, 1);
    expected.platformGameId = QStringLiteral("570");
    expected.modRelativePath = QStringLiteral("S");
    expected.configPathType = 3;
    expected.configRelativePath = QStringLiteral("c.ini");
    expected.showTag = 2;
    expected.modVersion = 5;
    expected.useConfigFile = true;
    expected.configUrl = QStringLiteral("http://h/c");
    expected.configVersion = 6;
    expected.tutorialUrl = QStringLiteral("t");
    expected.backgroundImageUrl = QStringLiteral("b");
    expected.coverImageUrl = QStringLiteral("c");
    EXPECT_EQ(full, expected);

    // The members after the entry's own game_type and game_source carry 7 and -3, and the test
    // expects both to come out as 0. With no mod_file or config_file, the version, URL, state and
    // 3D fields stay empty, and useConfigFile is false.
    const SteloGameDao bare = SteloGameBeanExt::toDao(entry(R"(,"game_type":7,"game_source":-3)"));
    EXPECT_EQ(bare.gameType, 0);
    EXPECT_EQ(bare.gameSource, 0);
    EXPECT_FALSE(bare.modVersion || bare.configUrl || bare.configVersion || bare.configStateCode ||
                 bare.prefer3D);
    EXPECT_EQ(bare.useConfigFile, false);
}

// Every older-layout game gets the name given and relative_path "R/x". The members must begin with
// a comma.
QByteArray olderGame(const QByteArray &name, const QByteArray &members) {
    return R"({"game_name":")" + name + R"(","relative_path":"R/x")" + members + "}";
}

// Builds one older-layout mod whose support_list holds the given games, joined by commas. The
// version is raw JSON, so a caller can pass a quoted number, other text or null. Here update_time
// is text, which the current layout rejects.
QByteArray olderList(const QByteArray &version, const QList<QByteArray> &games) {
    QByteArray list;
    for (const QByteArray &game : games) {
        list += (list.isEmpty() ? "" : ",") + game;
    }
    return R"({"update_time":"2025","list":[{"mod_id":"m","version":)" + version +
           R"(,"source_page":"http://h/t","mod_url":"http://h/m.zip","mod_md5":"abc","support_list":[)" +
           list + "]}]}";
}

// In the older layout, a steam_id wins when both steam and epic ids are present, and relative_path
// becomes the platform's mod path. An epic_id without epic_slug gives an unknown platform with no
// info.
TEST(ModListFormats, OlderFormatConvertsPlatformsVersionsAndConfigFiles) {
    const SteloList list = ModListLoader::decodeModList(parse(olderList(
        R"("12")",
        {olderGame("Both", R"(,"steam_id":"1","epic_id":"e","epic_slug":"s")"),
         olderGame("EpicNoSlug", R"(,"epic_id":"e")"),
         olderGame("Epic", R"(,"epic_id":"e","epic_slug":"s","config_path_type":2,"config_path":"p")"),
         olderGame("Vortia", R"(,"vortia_id":"v","use_config_file":true)"),
         olderGame("Config", R"(,"steam_id":"2","use_config_file":true,"config_url":"http://h/c")")})));
    ASSERT_EQ(list.games.size(), 5);
    const auto &games = list.games;
    EXPECT_EQ(SteloGameBeanExt::gamePlatform(games[0]), GamePlatformType::steam);
    EXPECT_EQ(games[0].steamConfig->modRelativePath, QStringLiteral("R/x"));
    EXPECT_EQ(SteloGameBeanExt::gamePlatform(games[1]), GamePlatformType::unknown);
    EXPECT_FALSE(SteloGameBeanExt::gamePlatformInfo(games[1]).has_value());
    EXPECT_EQ(games[2].epicConfig->epicSlugId, QStringLiteral("s"));
    EXPECT_EQ(games[2].epicConfig->configRelativePath, QStringLiteral("p"));
    EXPECT_EQ(games[2].epicConfig->showTag, std::nullopt);
    EXPECT_EQ(SteloGameBeanExt::gamePlatform(games[3]), GamePlatformType::vortia);
    // use_config_file without config_url: a configuration file at "" with version 0.
    EXPECT_EQ(games[3].configFile->url, QString());
    EXPECT_EQ(games[3].configFile->version, 0);
    EXPECT_EQ(games[4].configFile->url, QStringLiteral("http://h/c"));
    EXPECT_FALSE(games[0].configFile.has_value());
    // Fields set at mod level are copied into every game: gameType 1 and gameSource 2, the version
    // "12" read as 12, mod_md5, and source_page as the tutorial link.
    for (const SteloGameBean &game : games) {
        EXPECT_EQ(game.gameType, 1);
        EXPECT_EQ(game.gameSource, 2);
        EXPECT_EQ(game.modFile->version, 12);
        EXPECT_EQ(game.modFile->md5, QStringLiteral("abc"));
        EXPECT_EQ(game.tutorialUrl, QStringLiteral("http://h/t"));
    }
    // A version that is not a whole number in text, such as "1.2" or null, becomes 0.
    for (const QByteArray &version : {QByteArray(R"("1.2")"), QByteArray("null")}) {
        const SteloList other =
            ModListLoader::decodeModList(parse(olderList(version, {olderGame("Both", "")})));
        EXPECT_EQ(other.games.first().modFile->version, 0) << version.toStdString();
    }
}

// Older-layout games get ids keyed by name, starting at 1000 or above and counting up by one for
// each new name. A name seen again, within one list or in a later one, gets its first id back. So
// IdsBeta stays alpha + 1, and IdsGamma, which is new, takes alpha + 2.
TEST(ModListFormats, ConvertedIdsStayStableWithinTheProcess) {
    // Other tests of this process may have handed out ids already: compare relative to the first.
    const SteloList first = ModListLoader::decodeModList(parse(olderList(
        R"("1")", {olderGame("IdsAlpha", ""), olderGame("IdsBeta", ""), olderGame("IdsAlpha", "")})));
    const qint64 alpha = first.games[0].id;
    EXPECT_EQ(first.games[1].id, alpha + 1);
    EXPECT_EQ(first.games[2].id, alpha);
    EXPECT_GE(alpha, 1000);
    const SteloList second = ModListLoader::decodeModList(
        parse(olderList(R"("1")", {olderGame("IdsGamma", ""), olderGame("IdsBeta", "")})));
    EXPECT_EQ(second.games[0].id, alpha + 2);
    EXPECT_EQ(second.games[1].id, alpha + 1);
}

} // namespace
} // namespace stelo

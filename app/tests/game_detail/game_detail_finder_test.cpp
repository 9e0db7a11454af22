/*
 * Checks how GameDetailFinder::find resolves a detail-page route (game id, app id and platform)
 * against the supported games and the games outside the support list, and how platform names map
 * to types. The table shows that the supported list is scanned in order and matched by app id on
 * the same platform or by game id. Unsupported games match by app id and platform.
 */
#include "ui/page/game_detail/game_detail_finder.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

// Sets only the id, app id, platform and name; the table compares the names of found games.
GameVO game(qint64 gameId, std::optional<QString> appId, GamePlatformType platform, const char *name) {
    GameVO vo;
    vo.gameId = gameId;
    vo.appId = std::move(appId);
    vo.platform = platform;
    vo.name = QString::fromLatin1(name);
    return vo;
}

struct Row {
    const char *what;
    GameDetailRoute route;
    const char *found; // the name of the game found, "" for none
};

TEST(GameDetailFinder, FindTable) {
    using enum GamePlatformType;
    // Game 8 has no app id; a route carrying the text null as its app id still finds it.
    const GameVOList support = {
        game(7, QStringLiteral("111"), steam, "Seven"),
        game(8, std::nullopt, epic, "Eight, not installed"),
        game(9, QStringLiteral("222"), steam, "Nine"),
    };
    const GameVOList notSupport = {
        game(-1, QStringLiteral("333"), steam, "Local Steam game"),
        game(-1, QStringLiteral("444"), unknown, "Local game"),
    };
    // The earlier-app row shows that the first game matching either way wins, not the closest
    // match. An empty game id finds nothing even when app id and platform would match Seven.
    const std::vector<Row> rows = {
        {"by game id", {QStringLiteral("9"), QStringLiteral("222"), steam}, "Nine"},
        {"app id \"null\" of a game not installed",
         {QStringLiteral("8"), QStringLiteral("null"), epic},
         "Eight, not installed"},
        {"unknown platform, found by id", {QStringLiteral("9"), QStringLiteral("222"), unknown}, "Nine"},
        {"earlier app match wins over a later id match",
         {QStringLiteral("9"), QStringLiteral("111"), steam},
         "Seven"},
        {"app id on another platform does not match", {QStringLiteral("5"), QStringLiteral("111"), epic}, ""},
        {"unsupported game by app and platform",
         {QStringLiteral("-1"), QStringLiteral("333"), steam},
         "Local Steam game"},
        {"unsupported game on another platform", {QStringLiteral("-1"), QStringLiteral("333"), epic}, ""},
        {"unsupported local game, unknown platform",
         {QStringLiteral("-1"), QStringLiteral("444"), unknown},
         "Local game"},
        {"no game id", {QString(), QStringLiteral("111"), steam}, ""},
        {"nothing matches", {QStringLiteral("42"), QStringLiteral("999"), steam}, ""},
    };
    for (const Row &row : rows) {
        const std::optional<GameVO> found = GameDetailFinder::find(row.route, support, notSupport);
        EXPECT_EQ(found ? found->name : QString(), QString::fromLatin1(row.found)) << row.what;
    }
}

TEST(GameDetailRoute, PlatformNames) {
    EXPECT_EQ(GameDetailRoute::platformFromName(QStringLiteral("steam")), GamePlatformType::steam);
    EXPECT_EQ(GameDetailRoute::platformFromName(QStringLiteral("vortia")), GamePlatformType::vortia);
    EXPECT_EQ(GameDetailRoute::platformFromName(QStringLiteral("epic")), GamePlatformType::epic);
    // Unknown names and the empty name map to unknown instead of failing.
    EXPECT_EQ(GameDetailRoute::platformFromName(QStringLiteral("uplay")), GamePlatformType::unknown);
    EXPECT_EQ(GameDetailRoute::platformFromName(QString()), GamePlatformType::unknown);
}

} // namespace
} // namespace stelo

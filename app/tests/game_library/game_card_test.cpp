// What a card shows of a game, and the grid's columns.

#include "support/temp_prefix.h"
#include "support/ui/fake_game_library.h"
#include "ui/page/full/game/game_card_info.h"
#include "ui/widget/fixed_size_grid_delegate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace stelo::test {
namespace {

TEST(FixedSizeGridDelegateTest, ColumnsFromTheWidth) {
    const struct {
        qreal width;
        int columns;
    } cases[] = {{0, 1}, {100, 1}, {190, 1}, {403, 1}, {404, 2}, {1600, 7}, {1687, 7}, {1688, 8}};
    const FixedSizeGridDelegate grid(190, 325, 16, 24);
    for (const auto &c : cases) {
        EXPECT_EQ(grid.crossAxisCount(c.width), c.columns) << c.width;
    }
    EXPECT_EQ(grid.itemOffset(9, 4, 1000), QPointF(214, 682));
    EXPECT_EQ(grid.itemOffset(0, 4, 1000, true), QPointF(810, 0));
    EXPECT_EQ(grid.mainAxisExtent(9, 4), 3 * 325 + 2 * 16);
    EXPECT_EQ(grid.mainAxisExtent(0, 4), 0);
}

TEST(GameCardInfoTest, CoverKindGreyLabelAndBadge) {
    QTemporaryDir dir;
    const QString icon = dir.filePath("icon.png");
    QFile file(icon);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    const struct {
        const char *cover;
        QString iconPath;
        GameCardInfo::CoverKind kind;
    } covers[] = {
        {"https://cdn.example/cover.jpg", {}, GameCardInfo::network},
        {"/home/u/cover.jpg", {}, GameCardInfo::localFile},
        {"C:\\covers\\a.jpg", icon, GameCardInfo::localFile},
        {"", icon, GameCardInfo::icon},
        // The record's word counts: a file gone since the scan fails to load on the card, which
        // then shows the placeholder (the QML test of the library checks that).
        {"", dir.filePath("deleted.png"), GameCardInfo::icon},
        {"", {}, GameCardInfo::placeholder},
    };
    for (const auto &c : covers) {
        GameVO game = makeGame(1, "g");
        if (*c.cover != '\0') {
            game.coverImageUrl = QString::fromLatin1(c.cover);
        }
        if (!c.iconPath.isEmpty()) {
            game.iconPath = c.iconPath;
        }
        EXPECT_EQ(GameCardInfo::coverKind(game), c.kind) << c.cover;
    }

    const struct {
        SteloState state;
        GameType type;
        bool grey;
        bool label;
    } looks[] = {
        {SteloState::appNotInstall, GameType::mod3D, true, false},
        {SteloState::appNotInstall, GameType::origin3D, true, false},
        {SteloState::steloNotInstall, GameType::origin3D, false, true},
        {SteloState::steloNotInstall, GameType::mod3D, false, false},
        {SteloState::steloInstalling, GameType::mod3D, false, false},
        {SteloState::steloInstalled, GameType::mod3D, false, true},
        {SteloState::steloUpdating, GameType::mod3D, false, true},
    };
    for (const auto &l : looks) {
        const GameVO game = makeGame(1, "g", l.state, l.type);
        EXPECT_EQ(GameCardInfo::grey(game), l.grey) << valueName(l.state).toStdString();
        EXPECT_EQ(GameCardInfo::label3D(game), l.label) << valueName(l.state).toStdString();
    }

    const std::pair<GamePlatformType, QString> badges[] = {
        {GamePlatformType::steam, "images/ic_platform_steam.png"},
        {GamePlatformType::vortia, "images/ic_platform_vortia.png"},
        {GamePlatformType::epic, "images/ic_platform_epic.png"},
        {GamePlatformType::unknown, ""},
    };
    for (const auto &[platform, badge] : badges) {
        EXPECT_EQ(GameCardInfo::platformBadge(
                      makeGame(1, "g", SteloState::steloNotInstall, GameType::mod3D, platform)),
                  badge);
    }
}

TEST(GameCardInfoTest, DetailRouteCarriesEncodedValues) {
    GameVO game = makeGame(42, "g", SteloState::steloNotInstall, GameType::mod3D, GamePlatformType::vortia);
    EXPECT_EQ(GameCardInfo::detailLocation(game), "/game/detail?game_id=42&app_id=null&platform=vortia");
    game.appId = QStringLiteral("a&b=c d");
    EXPECT_EQ(GameCardInfo::detailLocation(game),
              "/game/detail?game_id=42&app_id=a%26b%3Dc%20d&platform=vortia");
}

} // namespace
} // namespace stelo::test

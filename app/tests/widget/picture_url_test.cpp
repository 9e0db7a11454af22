// The URL an image element loads a record's picture from.

#include "support/temp_prefix.h"
#include "ui/bridge/game_types_qml.h"
#include "ui/widget/game/game_panels.h"
#include "ui/widget/image/picture_url.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(PictureUrl, EveryWayARecordNamesAPictureBecomesALoadableUrlForCoversAndBanners) {
    const test::TempPrefix prefix;
    struct Case {
        QString picture;
        QUrl expected;
    };
    const Case cases[] = {
        {QString(), QUrl()},
        {QStringLiteral("C:\\Games\\cache\\hero.jpg"),
         QUrl::fromLocalFile(prefix.driveC() + QStringLiteral("/Games/cache/hero.jpg"))},
        // A launcher's cache found by a scan is stored as a host path; read as a bare path it
        // would be looked up among the application's own resources.
        {QStringLiteral("/var/cache/steam/hero.jpg"),
         QUrl(QStringLiteral("file:///var/cache/steam/hero.jpg"))},
        {QStringLiteral("http://127.0.0.1:18080/image-store/hero.jpg"),
         QUrl(QStringLiteral("http://127.0.0.1:18080/image-store/hero.jpg"))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pictureUrl(c.picture), c.expected) << c.picture.toStdString();
        EXPECT_EQ(isLocalPicture(c.picture), c.expected.isLocalFile()) << c.picture.toStdString();
        GameVO game;
        game.backgroundImageUrl = c.picture;
        EXPECT_EQ(GamePanels::bannerSource(QVariant::fromValue(game)), c.expected.toString())
            << c.picture.toStdString();
    }
}

} // namespace
} // namespace stelo

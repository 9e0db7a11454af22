/*
 * Checks that each picture address the demo hands out resolves to a real image on this backend:
 * those in the custom app info, the covers in the mod list and the image-store addresses the demo
 * Steam games lead to. Each address is fetched over HTTP and must come back 200 with an image
 * content type and decode to at least 16 by 16 pixels. A last test requires unknown, hidden and
 * escaping names to give 404.
 */
#include "demo_data.h"
#include "demo_prefix.h"
#include "dev_backend.h"
#include "manager/local_apps/scanner/windows_steam_games.h"

#include "support/http_get.h"
#include "support/temp_prefix.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace stelo {
namespace {

class DemoPicturesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(backend.listen(0), 0); }

    // Fetches the address and decodes what comes back; the reason when it is not an image.
    std::optional<std::string> notAnImage(const QString &url) {
        const test::HttpReply reply = test::httpGet(network, url);
        if (reply.status != 200) {
            return "status " + std::to_string(reply.status);
        }
        if (!reply.contentType.startsWith("image/")) {
            return "content type " + reply.contentType.toStdString();
        }
        const QImage image = QImage::fromData(reply.body);
        // The 16-pixel minimum rejects a reply that decodes but is too small to be a picture.
        if (image.isNull() || image.width() < 16 || image.height() < 16) {
            return "no picture in " + std::to_string(reply.body.size()) + " bytes";
        }
        return std::nullopt;
    }

    QString log;
    QTextStream logStream{&log};
    devbackend::DevBackend backend{logStream};
    QNetworkAccessManager network;
};

TEST_F(DemoPicturesTest, EveryPictureOfTheCustomAppInfoIsServed) {
    // Loaded with this backend's origin, so the addresses point at the server under test.
    const devbackend::DemoData data = devbackend::DemoData::load(backend.origin());
    const QJsonObject games = data.customAppInfo.value(QStringLiteral("data")).toObject();
    int addresses = 0;
    // Every value of every game entry is taken as a picture address; the count of nine makes a
    // dropped entry fail the test.
    for (const QJsonValue &game : games) {
        for (const QJsonValue &address : game.toObject()) {
            ++addresses;
            EXPECT_EQ(notAnImage(address.toString()), std::nullopt) << address.toString().toStdString();
        }
    }
    EXPECT_EQ(addresses, 9);
}

// The mod list gives a cover to the games that no launcher has artwork of.
TEST_F(DemoPicturesTest, EveryCoverTheModListNamesIsServed) {
    const test::HttpReply reply =
        test::httpGet(network, backend.origin() + QStringLiteral("/storage/modlist/stelo_mod_list.json"));
    ASSERT_EQ(reply.status, 200);
    QStringList covers;
    for (const QJsonValue &game :
         QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("games")).toArray()) {
        const QString cover = game.toObject().value(QStringLiteral("cover_image_url")).toString();
        if (!cover.isEmpty()) {
            covers << cover;
        }
    }
    // Only games with a non-empty cover_image_url are counted, and the demo list has three.
    EXPECT_EQ(covers.size(), 3);
    for (const QString &url : covers) {
        EXPECT_EQ(notAnImage(url), std::nullopt) << url.toStdString();
    }
}

// The demo's Steam games that Steam has no cached artwork of send the application to the image
// store; the backend stands in for it.
TEST_F(DemoPicturesTest, EveryImageStorePictureTheDemoSteamGamesNameIsServed) {
    test::TempPrefix prefix;
    // The demo prefix is written before the scan, which finds the Steam games in it.
    devbackend::DemoPrefix::write(prefix.root());
    const QList<LocalApp> apps = test::await(WindowsSteamGames::getInstance().scanLocalApps());
    const QString base = WindowsSteamGames::imageStoreBase();
    QStringList asked;
    for (const LocalApp &app : apps) {
        for (const std::optional<QString> &uri : {app.imageUri, app.bgImageUri, app.headerImageUri}) {
            if (uri && uri->startsWith(base)) {
                // The image-store base is replaced by this backend's path and the rest kept, so
                // "<base>/2310/header.jpg" becomes origin +
                // "/image-store/steam/apps/2310/header.jpg".
                asked << backend.origin() + QStringLiteral("/image-store/steam/apps") + uri->mid(base.size());
            }
        }
    }
    // At least four addresses must point at the image store, so the loop below cannot pass on an
    // empty list.
    EXPECT_GE(asked.size(), 4);
    for (const QString &url : asked) {
        EXPECT_EQ(notAnImage(url), std::nullopt) << url.toStdString();
    }
}

TEST_F(DemoPicturesTest, NamesOutsideTheDemoPicturesAreNotFound) {
    // Covers both picture routes: an unknown name, a hidden name, an unknown app, an unknown file
    // of a known app and encoded parent-folder steps.
    for (const char *path :
         {"/storage/pictures/absent.png", "/storage/pictures/..%2Fbackend%2Fgame_file.json",
          "/storage/pictures/.hidden.png", "/image-store/steam/apps/9999/header.jpg",
          "/image-store/steam/apps/2310/other.jpg", "/image-store/steam/apps/..%2F..%2Fpictures/x.png"}) {
        EXPECT_EQ(test::httpGet(network, backend.origin() + QLatin1String(path)).status, 404) << path;
    }
}

} // namespace
} // namespace stelo

/*
 * Checks two LocalAppExt helpers. windowsInfoHashKey must change when any one of twelve listed
 * fields changes, and stay the same when any one of nine others changes. platformName maps each
 * platform type to its display name, and gives an empty one for the unnamed types. Each hash case
 * starts from the same app built by fullApp.
 */
#include "utils/struct/local_app_ext.h"

#include <gtest/gtest.h>

#include <functional>

namespace stelo {
namespace {

// Fills in the counted fields with values that the changes below move away from. smallIcon is
// false here, so setting it true is a real change.
LocalApp fullApp() {
    LocalApp app(QStringLiteral("570"), QStringLiteral("Dota 2"), QStringLiteral("version"));
    app.platformType = 3;
    app.imageUri = QStringLiteral("image");
    app.bgImageUri = QStringLiteral("background");
    app.headerImageUri = QStringLiteral("header");
    app.iconPath = QStringLiteral("icon");
    app.smallIcon = false;
    app.installPath = QStringLiteral("install");
    app.launchCmd = QStringLiteral("steam://rungameid/570");
    return app;
}

TEST(LocalAppExt, HashKeyFollowsTheTwelveFieldsOnly) {
    using Change = std::function<void(LocalApp &)>;
    // Each entry alters one field the key must include. Its name is streamed into a failed
    // expectation, so a failure says which field the key missed.
    const std::vector<std::pair<const char *, Change>> counted = {
        {"appName",
         [](LocalApp &a) {
             a.appName += QLatin1Char('x');
         }},
        {"appId",
         [](LocalApp &a) {
             a.appId += QLatin1Char('x');
         }},
        {"imageUri",
         [](LocalApp &a) {
             a.imageUri.reset();
         }},
        {"bgImageUri",
         [](LocalApp &a) {
             a.bgImageUri = QString();
         }},
        {"headerImageUri",
         [](LocalApp &a) {
             a.headerImageUri = QStringLiteral("other");
         }},
        {"iconPath",
         [](LocalApp &a) {
             a.iconPath.reset();
         }},
        {"smallIcon",
         [](LocalApp &a) {
             a.smallIcon = true;
         }},
        {"installPath",
         [](LocalApp &a) {
             a.installPath = QStringLiteral("moved");
         }},
        {"launchCmd",
         [](LocalApp &a) {
             a.launchCmd.reset();
         }},
        {"launchParams",
         [](LocalApp &a) {
             a.launchParams = QString();
         }},
        {"uninstallCmd",
         [](LocalApp &a) {
             a.uninstallCmd = QStringLiteral("u");
         }},
        {"use3D",
         [](LocalApp &a) {
             a.use3D = false;
         }},
    };
    // These are fields the key must leave out: changing any one of them must give back the base
    // key.
    const std::vector<std::pair<const char *, Change>> ignored = {
        {"id",
         [](LocalApp &a) {
             a.id = 7;
         }},
        {"version",
         [](LocalApp &a) {
             a.version = QStringLiteral("2");
         }},
        {"platformType",
         [](LocalApp &a) {
             a.platformType = 4;
         }},
        {"select",
         [](LocalApp &a) {
             a.select = false;
         }},
        {"addTimeMillis",
         [](LocalApp &a) {
             a.addTimeMillis = 5;
         }},
        {"newInstalled",
         [](LocalApp &a) {
             a.newInstalled = true;
         }},
        {"configurationImageUri",
         [](LocalApp &a) {
             a.configurationImageUri = QStringLiteral("t");
         }},
        {"configurationBackgroundUri",
         [](LocalApp &a) {
             a.configurationBackgroundUri = QStringLiteral("b");
         }},
        {"exeBaseName",
         [](LocalApp &a) {
             a.exeBaseName = QStringLiteral("x.exe");
         }},
    };
    const std::size_t base = LocalAppExt::windowsInfoHashKey(fullApp());
    // A key from a second, separately built app must equal the first, so the key depends on field
    // values alone.
    EXPECT_EQ(LocalAppExt::windowsInfoHashKey(fullApp()), base);
    for (const auto &[name, change] : counted) {
        // A fresh copy for each change keeps earlier changes from piling up, so any difference
        // comes from this one field.
        LocalApp app = fullApp();
        change(app);
        EXPECT_NE(LocalAppExt::windowsInfoHashKey(app), base) << name;
    }
    for (const auto &[name, change] : ignored) {
        LocalApp app = fullApp();
        change(app);
        EXPECT_EQ(LocalAppExt::windowsInfoHashKey(app), base) << name;
    }
}

TEST(LocalAppExt, PlatformNames) {
    // Types 0, 2, 6 and the lowest qint64 have no name and give an empty string rather than
    // failing.
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, QString()},
        {1, QStringLiteral("Local Games")},
        {2, QString()},
        {3, QStringLiteral("Steam")},
        {4, QStringLiteral("Epic")},
        {5, QStringLiteral("Vortia")},
        {6, QString()},
        {std::numeric_limits<qint64>::min(), QString()},
    };
    for (const auto &[platformType, name] : cases) {
        LocalApp app;
        app.platformType = platformType;
        EXPECT_EQ(LocalAppExt::platformName(app), name) << platformType;
    }
}

} // namespace
} // namespace stelo

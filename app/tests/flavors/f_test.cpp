/*
 * Checks how the product variant (region, brand, product, server environment and theme) drives the
 * flavor settings. It covers parsing of the variant texts, the variant's log line, titles, icons
 * and logos, legal pages, default mod-list addresses, the game-show filter and fallback locales.
 * Each case installs its variant with a test::ScopedVariant held for that case's scope and then
 * calls the F functions. Those functions therefore follow the current Dimension rather than a
 * value fixed at start. Expected addresses are built from the hosts and build constants instead of
 * literals.
 */
#include "build_config.h"
#include "flavors/f.h"
#include "hosts_config.h"
#include "support/scoped_variant.h"
#include "support/temp_log_folder.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

// region, brand, product, server environment, theme colour
DimensionTexts variant(const char *region, const char *brand, const char *product, const char *env,
                       const char *theme) {
    return {region, brand, product, env, theme};
}

// Joins with single slashes, so url("h", "f", "x.html") gives h/f/x.html.
QString url(const char *host, const char *folder, const char *file) {
    return QString(host) + "/" + folder + "/" + file;
}

TEST(DimensionTest, TextsMatchExactlyElseTheDefault) {
    // Matching is exact and case-sensitive. Quorra and KOLOSS do not match, so brand falls to
    // quorra and theme to official, while steloLite and beta are parsed as given.
    test::ScopedVariant scoped(variant("fn", "Quorra", "steloLite", "beta", "KOLOSS"));
    const Dimension &d = Dimension::getInstance();
    EXPECT_EQ(d.region(), Region::fn);
    EXPECT_EQ(d.brand(), Brand::quorra);
    EXPECT_EQ(d.product(), Product::steloLite);
    EXPECT_EQ(d.serverEnv(), ServerEnv::beta);
    EXPECT_EQ(d.themeColor(), ThemeColor::official);
    // toText prefixes the enum's type name, giving Brand.quorra.
    EXPECT_EQ(toText(d.brand()) + ", " + toText(d.product()), "Brand.quorra, Product.steloLite");
}

TEST(DimensionTest, PrintWritesTheVariantOnOneDebugLine) {
    test::TempLogFolder logs;
    test::ScopedVariant scoped(variant("cn", "quorra", "stelo", "production", "official"));
    // Installing the variant writes exactly one line to today's main log.
    const QStringList lines = logs.todayLines("main");
    ASSERT_EQ(lines.size(), 1);
    // Only the text up to the opening parenthesis is checked. The theme appears after themeColor:,
    // unlike the other fields.
    EXPECT_TRUE(lines[0].contains("[DEBUG/Dimension][main]: Brand.quorra, Product.stelo, Region.cn, "
                                  "ServerEnv.production, themeColor: ThemeColor.official ("))
        << lines[0].toStdString();
}

TEST(FTest, EditionAndThemeSettings) {
    struct Case {
        const char *product;
        const char *theme;
        const char *brand;
        QString title;
        QString productName;
        QString requestModel;
        QString trayIcon;
        QString logo;
        Logo::Kind logoKind;
        bool full;
        bool otaForOtherModule;
        bool videoSection;
    };
    // Title and the document and roaming sub-paths depend only on the product. Only the koloss
    // theme changes the full edition's product name, and koloss logos are bitmaps while the rest
    // are vectors.
    const QList<Case> cases{
        {"stelo", "official", "quorra", "3D Parallax Harbor", "3D Parallax Harbor", "stelo_3d_quorra_full",
         "images/stelo_icon.ico", "images/logo_full.svg", Logo::Kind::vector, true, true, true},
        {"stelo", "brava", "zendo", "3D Parallax Harbor", "3D Parallax Harbor", "stelo_3d_brava_full",
         "images/stelo_icon_brava.ico", "images/logo_full_brava.svg", Logo::Kind::vector, true, false, false},
        {"stelo", "koloss", "zendo", "3D Parallax Harbor", "Koloss Vanguard 3D Parallax Harbor",
         "stelo_3d_koloss_full", "images/stelo_icon_koloss.ico", "images/logo_full_koloss.png",
         Logo::Kind::bitmap, true, true, true},
        {"steloLite", "official", "quorra", "SteloLite", "3D Sandlot LITE", "stelo_3d_zendo_lite",
         "images/stelo_lite_icon.ico", "images/logo_lite.svg", Logo::Kind::vector, false, false, true},
        {"steloLite", "brava", "quorra", "SteloLite", "3D Sandlot LITE", "stelo_3d_brava_lite",
         "images/stelo_lite_icon_brava.ico", "images/logo_lite_brava.svg", Logo::Kind::vector, false, false,
         false},
        {"steloLite", "koloss", "zendo", "SteloLite", "3D Sandlot LITE", "stelo_3d_koloss_lite",
         "images/stelo_lite_icon_koloss.ico", "images/logo_lite_koloss.png", Logo::Kind::bitmap, false, false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.product) + "/" + c.theme + "/" + c.brand);
        test::ScopedVariant scoped(variant("cn", c.brand, c.product, "production", c.theme));
        EXPECT_EQ(F::selfWindowTitle(), c.title);
        EXPECT_EQ(F::windowsDocSubPath(), c.title);
        EXPECT_EQ(F::windowsRoamingProductSubPath(), c.title);
        EXPECT_EQ(F::windowsRoamingBrandSubPath(), c.brand);
        EXPECT_EQ(F::productName(), c.productName);
        EXPECT_EQ(F::requestModel(), c.requestModel);
        EXPECT_EQ(F::trayIconPath(), c.trayIcon);
        // Both sizes are passed back as given; with only a height, width stays unset.
        const Logo logo = F::getLogo(40, 120);
        EXPECT_EQ(logo.assetPath, c.logo);
        EXPECT_EQ(logo.kind, c.logoKind);
        EXPECT_EQ(logo.height, 40);
        EXPECT_EQ(logo.width, 120);
        EXPECT_FALSE(F::getLogo(40).width.has_value());
        // Prefer-mode choice, the OTA icon and the agreement follow the edition alone.
        EXPECT_EQ(F::canSelectPreferMode(), c.full);
        EXPECT_EQ(F::hasOtaIconInActionBar(), c.full);
        EXPECT_EQ(F::hasAgreementPrivacyPolicy(), c.full);
        // Copying the mod at game start holds for every edition and theme.
        EXPECT_TRUE(F::copyModOnGameStart());
        // Only the full edition with the official or koloss theme supports OTA for other modules,
        // and both brava rows hide the video section.
        EXPECT_EQ(F::supportOtaForOtherModule(), c.otaForOtherModule);
        EXPECT_EQ(F::showVideoSection(), c.videoSection);
    }
}

TEST(FTest, LegalPagesAndRightsNoticeByBrandAndRegion) {
    struct Case {
        const char *brand;
        const char *region;
        QString privacy;
        QString agreement;
        QString copyright;
    };
    const QString oem(hosts::oemSiteHost);
    const QList<Case> cases{
        {"zendo", "cn", oem + "/pages/privacy-policy-cn", oem + "/pages/terms-of-use-cn",
         build::oemCopyright},
        {"zendo", "fn", oem + "/pages/privacy-policy", oem + "/pages/terms-of-use", build::oemCopyright},
        {"quorra", "cn", url(hosts::makerContentHost, hosts::makerContentFolderCn, "privacy.html"),
         url(hosts::makerContentHost, hosts::makerContentFolderCn, "EULA.html"), build::makerCopyright},
        {"quorra", "fn", url(hosts::makerContentHost, hosts::makerContentFolderWorld, "privacy.html"),
         url(hosts::makerContentHost, hosts::makerContentFolderWorld, "EULA.html"), build::makerCopyright},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.brand) + "/" + c.region);
        test::ScopedVariant scoped(variant(c.region, c.brand, "stelo", "production", "official"));
        EXPECT_EQ(F::privacyUrl(), c.privacy);
        EXPECT_EQ(F::userAgreementUrl(), c.agreement);
        EXPECT_EQ(F::copyRightInfo(), c.copyright);
    }
    EXPECT_NE(QString(build::oemCopyright), QString(build::makerCopyright));
}

TEST(FTest, DefaultModListByBrandRegionAndEnvironment) {
    struct Case {
        const char *brand;
        const char *region;
        const char *env;
        QString expected;
    };
    using namespace hosts;
    // The region picks the storage host and the environment picks the folder: test uses the test
    // folder, while production and beta use the release folder. Beta also takes the family's
    // separate beta file, and the brand picks the file family.
    const QList<Case> cases{
        {"quorra", "cn", "production", url(storageHostCn, modListReleaseFolder, orvexModListFile)},
        {"quorra", "cn", "beta", url(storageHostCn, modListReleaseFolder, orvexModListBetaFile)},
        {"quorra", "fn", "test", url(storageHostOverseas, modListTestFolder, orvexModListFile)},
        {"zendo", "fn", "production", url(storageHostOverseas, modListReleaseFolder, halvarZendoModListFile)},
        {"zendo", "fn", "beta", url(storageHostOverseas, modListReleaseFolder, halvarZendoModListBetaFile)},
        {"zendo", "cn", "test", url(storageHostCn, modListTestFolder, halvarZendoModListFile)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.brand) + "/" + c.region + "/" + c.env);
        test::ScopedVariant scoped(variant(c.region, c.brand, "stelo", c.env, "official"));
        EXPECT_EQ(F::defaultModJsonUrl(), c.expected);
    }
    // The defaults tell the two regions, folders and families apart.
    EXPECT_NE(QString(storageHostCn), QString(storageHostOverseas));
    EXPECT_NE(QString(modListReleaseFolder), QString(modListTestFolder));
    EXPECT_NE(QString(orvexModListFile), QString(halvarZendoModListFile));
}

TEST(FTest, GameShowFilterPerEdition) {
    struct Case {
        GameShowFacts game;
        bool full;
        bool lite;
    };
    // The GameShowFacts fields are isVortia, then showTag, then what the row comments call native
    // 3D.
    const QList<Case> cases{
        {{false, 0, true}, true, true},   // native 3D: always
        {{true, 1, true}, true, true},    // native 3D on Vortia with the tag: always
        {{false, 1, false}, true, false}, // Steam game with show tag 1: full only
        {{true, 1, false}, false, true},  // Vortia game with show tag 1: lite only
        {{true, 0, false}, true, false},  // Vortia without the tag: full only
        {{false, 0, false}, false, true}, // other platform without the tag: lite only
        {{false, 2, false}, false, true},
    };
    // Each row is checked under both editions against its full or lite column. A non-Vortia game
    // with tag 2 is treated like one with no tag, so it shows only in lite.
    for (const char *product : {"stelo", "steloLite"}) {
        test::ScopedVariant scoped(variant("cn", "quorra", product, "production", "official"));
        const bool full = QString(product) == "stelo";
        for (const Case &c : cases) {
            EXPECT_EQ(F::supportGameShow(c.game), full ? c.full : c.lite)
                << product << " vortia=" << c.game.isVortia << " tag=" << c.game.showTag;
        }
    }
}

TEST(FTest, FallbackLocalePerLanguage) {
    // There are exactly seven entries, one per language, each mapped to a single country locale.
    const QMap<QString, QLocale> locales = F::forceFallbackLocale();
    EXPECT_EQ(locales.size(), 7);
    EXPECT_EQ(locales.value("en").name(), "en_US");
    EXPECT_EQ(locales.value("de").name(), "de_DE");
    EXPECT_EQ(locales.value("es").name(), "es_ES");
    EXPECT_EQ(locales.value("fr").name(), "fr_FR");
    EXPECT_EQ(locales.value("ja").name(), "ja_JP");
    EXPECT_EQ(locales.value("ko").name(), "ko_KR");
    EXPECT_EQ(locales.value("zh").name(), "zh_CN");
}

} // namespace
} // namespace stelo

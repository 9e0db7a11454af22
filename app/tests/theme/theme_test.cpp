/*
 * Checks the brand themes end to end: each theme's colours and hex strings, the text styles' sizes
 * at different interface scales, SVG recolouring with its cache, rendering through the image
 * provider, font registration, and QML bindings to all of these. Every test changes the theme
 * through the shared BrandThemeManager singleton, and the fixture below restores the official
 * theme after each one. The recolouring tests compare against an expected SVG text built here, so
 * they pin which colour spellings are replaced and which are left alone.
 */
#include "support/eventually.h"
#include "support/qml_warnings.h"
#include "support/temp_log_folder.h"
#include "ui/shell/engine_services.h"
#include "ui/theme/brand_svg.h"
#include "ui/theme/brand_svg_image_provider.h"
#include "ui/theme/brand_theme_manager.h"
#include "ui/theme/font_registry.h"
#include "ui/theme/x_colors.h"
#include "ui/theme/x_fonts.h"
#include "ui/theme/x_theme.h"

#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Links the statically built QML plugin so that "import Stelo" in the QML test resolves to it.
Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace stelo {
namespace {

// A path relative to the ":/assets/" resource prefix: the recolouring test reads the same file
// there to get the unthemed text.
const QString kFixture = QStringLiteral("test/recolour_fixture.svg");

// Puts the official theme back after each test.
class ThemeTest : public ::testing::Test {
protected:
    // The theme lives in a process-wide singleton, so without this reset a later test would start
    // with whatever theme the previous one left set.
    void TearDown() override { BrandThemeManager::getInstance().setCurrentTheme(BrandTheme::quorra()); }
    void use(const BrandTheme &theme) { BrandThemeManager::getInstance().setCurrentTheme(theme); }
};

TEST_F(ThemeTest, ThemesGiveTheirColoursAndUpperCaseHexWithoutAlpha) {
    struct Case {
        ThemeColor color;
        QString name;
        QRgb primary, variant, onPrimary;
        QString primaryHex, onPrimaryHex;
    };
    const QList<Case> cases{
        {ThemeColor::official, "QuorraBrandTheme", 0xFF1A7AFF, 0xFF006AFF, 0xFFFFFFFF, "1A7AFF", "FFFFFF"},
        {ThemeColor::brava, "BravaBrandTheme", 0xFFFFD595, 0xFFE5B86E, 0xFF000000, "FFD595", "000000"},
        {ThemeColor::koloss, "KolossBrandTheme", 0xFF00FF71, 0xFF00D95F, 0xFF000000, "00FF71", "000000"},
    };
    for (const Case &c : cases) {
        use(BrandThemeManager::themeFor(c.color));
        const BrandTheme &theme = BrandThemeManager::getInstance().currentTheme();
        EXPECT_EQ(theme.name(), c.name);
        EXPECT_EQ(XColors::primary().rgba(), c.primary) << c.name.toStdString();
        EXPECT_EQ(XColors::primaryVariant().rgba(), c.variant) << c.name.toStdString();
        EXPECT_EQ(XColors::onPrimary().rgba(), c.onPrimary) << c.name.toStdString();
        EXPECT_EQ(theme.primaryHex(), c.primaryHex);
        EXPECT_EQ(theme.onPrimaryHex(), c.onPrimaryHex);
    }
    // The alpha byte 0x0A is dropped and the digits come out upper case, so 0x0A0b0c0d gives
    // "0B0C0D".
    EXPECT_EQ(BrandTheme::hexOf(QColor::fromRgba(0x0A0b0c0d)), "0B0C0D");
}

// Scaled styles multiply their size by the interface scale and unscaled ones keep it: t20 is 12 px
// at 0.6 and 30 px at 1.5, while t(17) stays at 17 at both.
TEST_F(ThemeTest, TextStylesHaveTheirWeightsAndSizesAtEitherScale) {
    struct Case {
        const char *name;
        TextStyle style;
        qreal size;
        bool scaled;
        int weight;
        QRgb color;
    };
    const QRgb white = 0xFFFFFFFF;
    const QRgb white60 = 0x99FFFFFF;
    const QRgb red = 0xFFE63812;
    const QList<Case> cases{
        {"t", XFonts::t(17, QColor(red)), 17, false, 600, red},
        {"t14", XFonts::t14(), 14, true, 400, white},
        {"t18", XFonts::t18(QColor(red)), 18, true, 400, red},
        {"t20", XFonts::t20(QColor(red)), 20, true, 400, red},
        {"t20 500", XFonts::t20(QColor(red), 500), 20, true, 500, red},
        {"t24", XFonts::t24(300), 24, true, 300, white},
        {"t28", XFonts::t28(), 28, true, 600, white},
        {"t30", XFonts::t30(), 30, true, 700, white},
        {"t30 red 400", XFonts::t30(QColor(red), 400), 30, true, 400, red},
        {"t40", XFonts::t40(), 40, true, 700, white},
        {"t40 red", XFonts::t40(QColor(red)), 40, true, 700, red},
        {"barlow", XFonts::tBarlowCondensedBold(50), 50, false, 700, white},
        {"fontPriorityTitle", XTheme::fontPriorityTitle(), 24, true, 600, white},
        {"fontSubTitle", XTheme::fontSubTitle(), 24, true, 500, white},
        {"fontInfo", XTheme::fontInfo(), 24, true, 400, white60},
        {"fontInfo red", XTheme::fontInfo(QColor(red)), 24, true, 400, red},
        {"fontSubPriorityInfo", XTheme::fontSubPriorityInfo(), 20, true, 600, white60},
        {"fontSubInfo", XTheme::fontSubInfo(), 20, true, 400, white60},
        {"fontMinorInfo", XTheme::fontMinorInfo(), 18, true, 400, white60},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.style.weight, c.weight) << c.name;
        EXPECT_EQ(c.style.color.rgba(), c.color) << c.name;
        // Only the Barlow style uses its own family; every other case is expected to use the Noto
        // family.
        EXPECT_EQ(c.style.family, QString(c.name) == "barlow" ? "BarlowCondensed-Bold" : "NotoSansSC-Regular")
            << c.name;
        // One scale below 1 and one above, so a style that ignores the scale cannot pass by
        // accident.
        for (const qreal scale : {0.6, 1.5}) {
            const qreal expected = c.scaled ? c.size * scale : c.size;
            EXPECT_DOUBLE_EQ(c.style.pixelSizeAt(scale), expected) << c.name << " at " << scale;
            // The font's integer pixel size is the rounded exact size: t14 at 0.6 is 8.4, so 8,
            // and t18 at 1.5 is 27.
            EXPECT_EQ(c.style.fontAt(scale).pixelSize(), qRound(expected)) << c.name << " at " << scale;
            EXPECT_EQ(c.style.fontAt(scale).weight(), c.weight) << c.name;
        }
    }
    // The two styles that may be underlined draw the line in the text colour.
    EXPECT_EQ(XFonts::t18(QColor(red)).decorationColor.rgba(), red);
    EXPECT_EQ(XFonts::t20(QColor(red)).decorationColor.rgba(), red);
}

// The fixture with its primary blue and whites replaced as a theme does it.
QString themedFixture(const QString &p, const QString &o) {
    // Only the upper-case spelling of the blue and the white spellings are substituted here: the
    // mixed-case "#1a7AFF" and the named colour "whitesmoke" are expected to survive unchanged.
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">\n"
               "  <rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#%1\"/>\n"
               "  <rect x=\"20\" y=\"0\" width=\"20\" height=\"10\" fill=\"#%1\" stroke='#%2'/>\n"
               "  <rect x=\"20\" y=\"10\" width=\"20\" height=\"10\" fill=\"#1a7AFF\" stroke=\"#%2\"/>\n"
               "  <circle cx=\"30\" cy=\"15\" r=\"1\" fill=\"#%2\" stroke=\"#%2\"/>\n"
               "  <text fill=\"whitesmoke\">white</text>\n"
               "</svg>\n")
        .arg(p, o);
}

TEST_F(ThemeTest, PicturesAreRecolouredExactlyPerTheme) {
    QFile file(QStringLiteral(":/assets/") + kFixture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString original = QString::fromUtf8(file.readAll());

    use(BrandTheme::quorra());
    // The official theme returns the file as it is and leaves the cache empty.
    EXPECT_EQ(BrandSvg::_getThemedSvg(kFixture), original);
    EXPECT_EQ(BrandSvg::cacheSize(), 0);

    use(BrandTheme::brava());
    EXPECT_EQ(BrandSvg::_getThemedSvg(kFixture), themedFixture("FFD595", "000000"));
    use(BrandTheme::koloss());
    EXPECT_EQ(BrandSvg::_getThemedSvg(kFixture), themedFixture("00FF71", "000000"));
    // With a white on-primary colour only the blue changes.
    EXPECT_EQ(BrandSvg::recolour(original, "123456", "FFFFFF"),
              QString(original).replace("#1A7AFF", "#123456").replace("#1a7aff", "#123456"));
    // A path that climbs out of the asset folder with ".." yields an empty string instead of a
    // file.
    EXPECT_TRUE(BrandSvg::_getThemedSvg("images/../../etc/passwd").isEmpty());
}

TEST_F(ThemeTest, CacheHoldsOnePathPerThemeAndEmptiesWhenThePrimaryChanges) {
    use(BrandTheme::brava());
    BrandSvg::_getThemedSvg("images/logo_full.svg");
    // Asking twice for the same path must not add a second entry, so two distinct paths leave two
    // entries.
    BrandSvg::_getThemedSvg(kFixture);
    BrandSvg::_getThemedSvg(kFixture);
    EXPECT_EQ(BrandSvg::cacheSize(), 2);
    use(BrandTheme::koloss());
    // Changing the primary colour discards the Brava entries, and the one lookup made afterwards
    // leaves one entry.
    EXPECT_TRUE(BrandSvg::_getThemedSvg(kFixture).contains("#00FF71"));
    EXPECT_EQ(BrandSvg::cacheSize(), 1);
    use(BrandTheme::quorra());
    // Pictures in the official theme are never cached, so the count drops to zero.
    BrandSvg::_getThemedSvg(kFixture);
    EXPECT_EQ(BrandSvg::cacheSize(), 0);
}

TEST_F(ThemeTest, RenderedPictureShowsThePrimaryColour) {
    use(BrandTheme::brava());
    BrandSvgImageProvider provider;
    QSize size;
    // The 40x20 picture is fit into 80x80 with its aspect ratio kept, giving 80x40, while size
    // reports the picture's own 40x20.
    const QImage image = provider.requestImage(kFixture, &size, QSize(80, 80));
    EXPECT_EQ(size, QSize(40, 20));
    ASSERT_EQ(image.size(), QSize(80, 40));
    // (20, 20) maps back to (10, 10) in the left rectangle, which takes the Brava primary colour.
    EXPECT_EQ(image.pixel(20, 20), 0xFFFFD595);
    // (50, 30) maps back to (25, 15) in the rectangle whose mixed-case blue is not recoloured, so
    // the original blue stays.
    EXPECT_EQ(image.pixel(50, 30), 0xFF1A7AFF);
    EXPECT_TRUE(provider.requestImage("images/none.svg", &size, QSize(8, 8)).isNull());
}

TEST_F(ThemeTest, FontFamiliesAnswerToTheStyleNamesAndAMissingFileIsLogged) {
    FontRegistry::ensureRegistered();
    EXPECT_EQ(QFontInfo(XFonts::t20().fontAt(1)).family(), "Noto Sans CJK SC");
    EXPECT_EQ(QFontInfo(XFonts::tBarlowCondensedBold(30).fontAt(1)).family(), "Barlow Condensed");

    test::TempLogFolder logs;
    // A font file that does not exist makes registration fail and write a line to the main log.
    EXPECT_FALSE(FontRegistry::registerFonts({{"Nowhere-Bold", "/nonexistent/nowhere.ttf", "Nowhere"}}));
    EXPECT_TRUE(logs.todayLines("main").join("\n").contains(
        "font file missing: /nonexistent/nowhere.ttf, Nowhere-Bold uses the default family"));
    // The unregistered family falls back to the default font rather than failing to resolve.
    EXPECT_EQ(QFontInfo(QFont("Nowhere-Bold")).family(), QFontInfo(QFont()).family());
}

TEST_F(ThemeTest, QmlBindsTextStylesAndBrandPicturesWithoutWarnings) {
    test::WarningCollector warnings;
    use(BrandTheme::koloss());
    QQmlEngine engine;
    EngineServices::install(&engine);
    QQmlComponent component(&engine);
    // The scale is set to 0.6 only after the window is built, so the first checks read the
    // bindings after they have re-evaluated.
    component.setData(R"(
        import QtQuick
        import Stelo
        Window {
            width: 200; height: 100; visible: true
            Component.onCompleted: Units.scale = 0.6
            StyledText { objectName: "styled"; textStyle: XFonts.t20(XColors.primary); text: "文字" }
            Text { objectName: "plain"; font: XFonts.t20().fontAt(Units.scale); text: "plain" }
            BrandSvgAsset { objectName: "logo"; x: 100; path: "images/logo_full.svg"; width: 60; height: 60 }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QQuickItem *styled = test::findItemBelow(window->contentItem(), "styled");
    QQuickItem *logo = test::findItemBelow(window->contentItem(), "logo");
    ASSERT_NE(styled, nullptr);
    // 20 px at scale 0.6 gives 12.
    EXPECT_EQ(styled->property("font").value<QFont>().pixelSize(), 12);
    EXPECT_EQ(styled->property("color").value<QColor>().rgba(), 0xFF00FF71);
    EXPECT_EQ(test::findItemBelow(window->contentItem(), "plain")->property("font").value<QFont>().weight(),
              400);
    // Assigning the scale from QML re-evaluates the binding, so the styled text goes back to 20
    // px.
    QQmlExpression(qmlContext(root.get()), root.get(), QStringLiteral("Units.scale = 1")).evaluate();
    EXPECT_EQ(styled->property("font").value<QFont>().pixelSize(), 20);
    // The logo loads asynchronously, so the frame is grabbed only once its status reaches 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logo->property("status").toInt() == 1; }, test::kFramesWaitMs));
    const QImage frame = window->grabWindow();
    // The coordinates are scaled by the grabbed frame's size so that the check still holds when
    // the frame is larger than 200x100. Point (130, 4) lies inside the logo, which spans 100 to
    // 160 horizontally.
    EXPECT_EQ(frame.pixel(130 * frame.width() / 200, 4 * frame.height() / 100), 0xFF00FF71);
    // The objects are destroyed before the warnings are checked, so warnings emitted during
    // teardown are counted too.
    root.reset();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join("\n").toStdString();
}

} // namespace
} // namespace stelo

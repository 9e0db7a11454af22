/*
 * Checks the generated `S` accessors against the compiled catalogs, the locale names `S::load`
 * forms, the delegate's supported languages and the QML singleton texts. `sAccessors` gives a
 * table of key, argument flag and reader function for every accessor. `catalogText` evaluates the
 * same key straight from a catalog, so each accessor can be compared with its own entry. `S::load`
 * switches the process-wide language and returns `S::current()`. Texts read through a reference
 * taken earlier, and QML bindings, follow each load.
 */
#include "l10n/app_localization_delegate.h"
#include "l10n/intl_lookup.h"
#include "l10n/messages_all.h"
#include "l10n/s.h"
#include "l10n/s_accessor_table.h"
#include "manager/locale/locale.h"

#include "support/catalog_file.h"
#include "support/qt_printers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Imports the statically linked QML plugin so that the inline component's `import Stelo` resolves.
Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace stelo {
namespace {

// A marker argument, so any template's output visibly shows where the argument was placed.
const QString kArgument = QStringLiteral("<arg>");

class STest : public ::testing::Test {
protected:
    void SetUp() override { intl::resetMessageLookupForTest(); }
    void TearDown() override { intl::resetMessageLookupForTest(); }
};

// What the catalog holds for the accessor's key, with the argument the accessor got.
QString catalogText(const QString &locale, const SAccessor &accessor) {
    const intl::MessageEntry *entry = intl::findExact(locale)->entry(accessor.key);
    // A missing entry gives an empty string. Fixed texts get an empty argument, so only templates
    // receive the marker.
    return entry == nullptr ? QString() : entry->evaluate({accessor.takesArgument ? kArgument : QString()});
}

TEST_F(STest, AccessorsCoverTheKeysOfTheCatalogsButFive) {
    QStringList keys;
    for (const SAccessor &accessor : sAccessors()) {
        keys.append(accessor.key);
    }
    // The accessors must follow the English catalog's key order exactly, minus the five keys that
    // have no accessor.
    QStringList expected = intl::findExact(QStringLiteral("en"))->keys();
    for (const char *unread : {"intl_end", "str_3d_component", "str_3d_model", "str_3d_model_ai_generator",
                               "str_3d_model_viewer"}) {
        expected.removeOne(QString::fromUtf8(unread));
    }
    EXPECT_EQ(keys, expected);
    // The count pins the accessor table, so adding or dropping a key must update this number.
    EXPECT_EQ(keys.size(), 137);
}

TEST_F(STest, EnglishDefaultsEqualTheEnglishCatalog) {
    // Before any load, after a load without a catalog and after loading English, every accessor
    // gives the English catalog's text.
    const auto checkAll = [](const char *when) {
        // The same check runs before any load, after a load with no catalog and after loading
        // English.
        for (const SAccessor &accessor : sAccessors()) {
            EXPECT_EQ(accessor.read(S::current(), kArgument), catalogText(QStringLiteral("en"), accessor))
                << when << " " << accessor.key.toStdString();
        }
    };
    checkAll("before any load");
    // Portuguese of Brazil has no catalog, so loading it must leave every text English.
    S::load(Locale(QStringLiteral("pt"), QStringLiteral("BR")));
    checkAll("without a catalog");
    S::load(Locale(QStringLiteral("en"), QStringLiteral("US")));
    checkAll("in English");
}

TEST_F(STest, EveryAccessorReadsItsOwnKeyInEveryLanguage) {
    for (const auto &[locale, catalog] : test::translatedCatalogs()) {
        const S &s = S::load(locale);
        for (const SAccessor &accessor : sAccessors()) {
            EXPECT_EQ(accessor.read(s, kArgument), catalogText(catalog, accessor))
                << catalog.toStdString() << " " << accessor.key.toStdString();
        }
    }
}

TEST_F(STest, LoadFormsTheCanonicalNameOfTheLocale) {
    struct Case {
        Locale locale;
        const char *name;
        const char *updateCenter;
    };
    // Load upper-cases the region ("jp" gives "ja_JP"), drops the script from `zh_Hans_CN` and
    // maps `iw` to `he`. Names with no catalog, such as `zh_TW`, `zh` and `he_IL`, still become
    // current but read English.
    const Case cases[] = {
        {Locale(QStringLiteral("en"), QStringLiteral("US")), "en_US", "Update Center"},
        {Locale(QStringLiteral("zh"), QStringLiteral("CN")), "zh_CN", "更新中心"},
        {Locale(QStringLiteral("zh"), QStringLiteral("TW")), "zh_TW", "Update Center"},
        {Locale(QStringLiteral("zh")), "zh", "Update Center"},
        {Locale(QStringLiteral("de"), QString()), "de", "Update-Center"},
        {Locale(QStringLiteral("ja"), QStringLiteral("jp")), "ja_JP", "更新センター"},
        {Locale::fromSubtags(QStringLiteral("zh"), QStringLiteral("Hans"), QStringLiteral("CN")), "zh_CN",
         "更新中心"},
        {Locale(QStringLiteral("iw"), QStringLiteral("IL")), "he_IL", "Update Center"},
    };
    for (const Case &c : cases) {
        const S &s = S::load(c.locale);
        EXPECT_EQ(&s, &S::current());
        EXPECT_EQ(intl::currentLocaleName(), QString::fromUtf8(c.name));
        EXPECT_EQ(s.str_update_center(), QString::fromUtf8(c.updateCenter)) << c.name;
    }
}

TEST_F(STest, TextsKeepTheirExactCharacters) {
    // `s` is taken once before the later loads and keeps reading the current language afterwards.
    const S &s = S::current();
    EXPECT_EQ(s.str_version_number(QStringLiteral("1.2.3.4")), QStringLiteral("Version Number 1.2.3.4"));
    EXPECT_EQ(s.str_agree_read_privacy_policy(), QStringLiteral("I have read and agree to the "));
    // The exact character is kept: one catalog text uses the single ellipsis character and another
    // uses three dots.
    EXPECT_EQ(s.str_installing(), QStringLiteral("Installing\u2026"));
    EXPECT_EQ(s.str_configuring(), QStringLiteral("Configuring..."));
    EXPECT_EQ(s.str_in_game_3d_adjustment(),
              QStringLiteral("Adjust \"3D Depth\" and \"3D Intensity\" in the game"));
    EXPECT_EQ(s.str_main_app(), QStringLiteral("Main Program"));
    EXPECT_EQ(s.str_not_stelo_3d(), QStringLiteral("Unconverted 3D Games"));

    S::load(Locale(QStringLiteral("ja"), QStringLiteral("JP")));
    // The Japanese template has no blank before the argument, unlike the English one.
    EXPECT_EQ(s.str_version_number(QStringLiteral("1.0.0.1")), QStringLiteral("バージョン番号1.0.0.1"));
    EXPECT_EQ(s.str_welcome_use(QStringLiteral("Stelo")), QStringLiteral("Stelo へようこそ"));
    S::load(Locale(QStringLiteral("zh"), QStringLiteral("CN")));
    EXPECT_EQ(s.str_install_to(QStringLiteral("2.0")), QStringLiteral("可安装2.0"));
    EXPECT_EQ(s.str_welcome_use(QStringLiteral("Stelo")), QStringLiteral("欢迎使用 Stelo"));
    // An empty argument leaves just the text around the placeholder.
    EXPECT_EQ(s.str_update_to(QString()), QStringLiteral("可更新"));
}

TEST_F(STest, DelegateSupportsSevenLanguagesWhateverTheCountry) {
    struct Case {
        Locale locale;
        bool supported;
    };
    // Support goes by language alone, so Taiwan, Austria and a locale without a country pass. An
    // empty locale does not.
    const Case cases[] = {
        {Locale(QStringLiteral("en"), QStringLiteral("GB")), true},
        {Locale(QStringLiteral("de"), QStringLiteral("AT")), true},
        {Locale(QStringLiteral("es"), QStringLiteral("MX")), true},
        {Locale(QStringLiteral("fr"), QStringLiteral("CA")), true},
        {Locale(QStringLiteral("ja")), true},
        {Locale(QStringLiteral("ko"), QStringLiteral("KR")), true},
        {Locale(QStringLiteral("zh"), QStringLiteral("TW")), true},
        {Locale(QStringLiteral("zh")), true},
        {Locale(QStringLiteral("pt"), QStringLiteral("BR")), false},
        {Locale(QStringLiteral("iw"), QStringLiteral("IL")), false},
        {Locale(), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AppLocalizationDelegate::isSupported(c.locale), c.supported)
            << c.locale.toString().toStdString();
    }
    QStringList supported;
    for (const Locale &locale : AppLocalizationDelegate::supportedLocales()) {
        supported.append(locale.toString());
    }
    // The order and forms are fixed: plain language names, except Chinese, which is listed as
    // `zh_CN`.
    EXPECT_EQ(supported, QStringList({"en", "de", "es", "fr", "ja", "ko", "zh_CN"}));

    // Chinese of Taiwan is supported, but has no catalog of its own: its texts are English.
    EXPECT_EQ(
        AppLocalizationDelegate::load(Locale(QStringLiteral("zh"), QStringLiteral("TW"))).str_update_center(),
        QStringLiteral("Update Center"));
}

TEST_F(STest, QmlTextsFollowEveryLoad) {
    QQmlEngine engine;
    QStringList warnings;
    // Any QML warning, such as an unresolved property or a failed binding, is collected and must
    // stay empty.
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors) {
            warnings.append(error.toString());
        }
    });
    QQmlComponent component(&engine);
    // `str_version_number` reaches QML as a string with a placeholder that QML's `arg` fills. The
    // agreement text is read with no document, so its argument stays empty.
    component.setData(R"(
        import QtQml
        import Stelo
        QtObject {
            property string title: S.str_update_center
            property string version: S.str_version_number.arg("1.2.3.4")
            property string agree: S.str_agree_read_user_agreement
        }
    )",
                      QUrl(QStringLiteral("qrc:/s_test.qml")));
    std::unique_ptr<QObject> texts(component.create());
    ASSERT_TRUE(texts) << component.errorString().toStdString();

    struct Step {
        Locale locale;
        const char *title;
        const char *version;
        const char *agree;
    };
    const Step steps[] = {
        {Locale(QStringLiteral("ja"), QStringLiteral("JP")), "更新センター", "バージョン番号1.2.3.4",
         "を読み、同意しました"},
        {Locale(QStringLiteral("de"), QStringLiteral("DE")), "Update-Center", "Versionsnummer 1.2.3.4",
         "Ich habe die  gelesen und stimme zu"},
        {Locale(QStringLiteral("pt"), QStringLiteral("BR")), "Update Center", "Version Number 1.2.3.4",
         "I have read and agree to the "},
    };
    // Before any load the singleton shows English.
    EXPECT_EQ(texts->property("title").toString(), QStringLiteral("Update Center"));
    for (const Step &step : steps) {
        // No re-creation happens between steps: the bindings must pick up each load through the
        // singleton's change notification.
        S::load(step.locale);
        EXPECT_EQ(texts->property("title").toString(), QString::fromUtf8(step.title));
        EXPECT_EQ(texts->property("version").toString(), QString::fromUtf8(step.version));
        EXPECT_EQ(texts->property("agree").toString(), QString::fromUtf8(step.agree));
    }
    EXPECT_EQ(warnings, QStringList());
}

} // namespace
} // namespace stelo

#include "manager/locale/settings_language.h"

namespace stelo {

const QList<SettingsLanguage> &SettingsLanguageExt::values() {
    static const QList<SettingsLanguage> all = {
        SettingsLanguage::languageAuto, SettingsLanguage::languageCN, SettingsLanguage::languageTW,
        SettingsLanguage::languageDE,   SettingsLanguage::languageEN, SettingsLanguage::languageJA,
        SettingsLanguage::languageFR,   SettingsLanguage::languageKO,
    };
    return all;
}

QString SettingsLanguageExt::value(SettingsLanguage language) {
    switch (language) {
    case SettingsLanguage::languageAuto:
        return QStringLiteral("system");
    case SettingsLanguage::languageCN:
        return QStringLiteral("zh_CN");
    case SettingsLanguage::languageTW:
        return QStringLiteral("zh_TW");
    case SettingsLanguage::languageDE:
        return QStringLiteral("de_DE");
    case SettingsLanguage::languageEN:
        return QStringLiteral("en_US");
    case SettingsLanguage::languageJA:
        return QStringLiteral("ja_JP");
    case SettingsLanguage::languageFR:
        return QStringLiteral("fr_FR");
    case SettingsLanguage::languageKO:
        return QStringLiteral("ko_KR");
    }
    return {};
}

std::optional<Locale> SettingsLanguageExt::locale(SettingsLanguage language) {
    switch (language) {
    case SettingsLanguage::languageAuto:
        return std::nullopt;
    case SettingsLanguage::languageCN:
        return Locale(QStringLiteral("zh"), QStringLiteral("CN"));
    case SettingsLanguage::languageTW:
        return Locale(QStringLiteral("zh"), QStringLiteral("TW"));
    case SettingsLanguage::languageDE:
        return Locale(QStringLiteral("de"), QStringLiteral("DE"));
    case SettingsLanguage::languageEN:
        return Locale(QStringLiteral("en"), QStringLiteral("US"));
    case SettingsLanguage::languageJA:
        return Locale(QStringLiteral("ja"), QStringLiteral("JP"));
    case SettingsLanguage::languageFR:
        return Locale(QStringLiteral("fr"), QStringLiteral("FR"));
    case SettingsLanguage::languageKO:
        return Locale(QStringLiteral("ko"), QStringLiteral("KR"));
    }
    return std::nullopt;
}

SettingsLanguage SettingsLanguageExt::byValue(const QString &text) {
    for (const SettingsLanguage language : values()) {
        if (value(language) == text) {
            return language;
        }
    }
    return SettingsLanguage::languageAuto;
}

} // namespace stelo

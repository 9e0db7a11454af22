#pragma once

// A locale as the application passes it around: a language code, an optional script and an
// optional country. Codes are read in their current form: deprecated subtags ("iw", "in", "DD",
// "ZR", ...) answer as the codes that replaced them, so that a locale handed over by an older system
// compares and prints like a new one.

#include <QString>

#include <optional>

namespace stelo {

class Locale {
public:
    Locale() = default;
    explicit Locale(QString languageCode, std::optional<QString> countryCode = std::nullopt);
    static Locale fromSubtags(QString languageCode, std::optional<QString> scriptCode,
                              std::optional<QString> countryCode);

    // Empty for a locale that was never set.
    QString languageCode() const;
    std::optional<QString> scriptCode() const { return m_scriptCode; }
    std::optional<QString> countryCode() const;
    bool isEmpty() const { return m_languageCode.isEmpty(); }

    // The present, non-empty parts joined by "_": "zh_CN", "zh_Hans_CN", "de".
    QString toString() const;

private:
    QString m_languageCode;
    std::optional<QString> m_scriptCode;
    std::optional<QString> m_countryCode;
};

class LocaleExt {
public:
    // Same current language and country codes and the same script (two absent scripts are equal).
    static bool equals(const Locale &a, const Locale &b);
};

// The current form of a language or country subtag after the registry's replacement of deprecated
// ones; any other code is returned as it is.
QString canonicalLanguageCode(const QString &code);
QString canonicalCountryCode(const QString &code);

} // namespace stelo

#pragma once

// The user's language setting as stored in the preferences ("key_language").

#include "manager/locale/locale.h"

#include <QList>
#include <QString>

#include <optional>

namespace stelo {

enum class SettingsLanguage {
    languageAuto, // follow the system
    languageCN,
    languageTW,
    languageDE,
    languageEN,
    languageJA,
    languageFR,
    languageKO,
};

class SettingsLanguageExt {
public:
    // All members in declaration order.
    static const QList<SettingsLanguage> &values();
    // The text stored in the preferences: "system" for languageAuto.
    static QString value(SettingsLanguage language);
    // The locale the member asks for; none for languageAuto, which follows the system.
    static std::optional<Locale> locale(SettingsLanguage language);
    // The first member whose stored text equals text exactly; languageAuto when none does.
    static SettingsLanguage byValue(const QString &text);
};

} // namespace stelo

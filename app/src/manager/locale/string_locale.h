#pragma once

// Holds the user's language setting, read once from the preferences during start-up.

#include "manager/locale/locale.h"
#include "manager/locale/settings_language.h"
#include "utils/async/owner_guard.h"

#include <QCoroTask>

#include <optional>

namespace stelo {

class SpUtil;

class StringLocale {
public:
    static StringLocale &instance();
    // The application uses instance(); tests build their own over their own preferences.
    explicit StringLocale(SpUtil &preferences);

    // Waits for the preferences and reads the setting; later calls return at once.
    QCoro::Task<> init();

    bool ready() const { return m_ready; }
    // The locale of the setting; none when the setting follows the system or before init.
    const std::optional<Locale> &locale() const { return m_locale; }
    // Unset until init has run.
    std::optional<SettingsLanguage> settingsLanguage() const { return m_settingsLanguage; }

private:
    SpUtil &m_preferences;
    std::optional<Locale> m_locale;
    std::optional<SettingsLanguage> m_settingsLanguage;
    bool m_ready = false;
    LifeToken m_life;
};

} // namespace stelo

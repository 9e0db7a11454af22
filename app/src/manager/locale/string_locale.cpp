#include "manager/locale/string_locale.h"

#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

namespace stelo {

StringLocale &StringLocale::instance() {
    static auto *instance = new StringLocale(SpUtil::getInstance());
    return *instance;
}

StringLocale::StringLocale(SpUtil &preferences)
    : m_preferences(preferences) {}

QCoro::Task<> StringLocale::init() {
    if (m_ready) {
        co_return;
    }
    const OwnerGuard guard(m_life);
    co_await guarded(guard, m_preferences.waitForDataReady());
    const QString stored = m_preferences.getString(SpKeys::language(), QStringLiteral("system"));
    const SettingsLanguage language = SettingsLanguageExt::byValue(stored);
    m_settingsLanguage = language;
    m_locale = SettingsLanguageExt::locale(language);
    m_ready = true;
}

} // namespace stelo

/*
 * Holds the app's current Locale and keeps it resolved to a supported one. initInternal waits for
 * StringLocale to load, then takes the saved setting or the POSIX environment locale as it stands,
 * without resolving it or emitting anything. applyPlatformLocale starts watching the application's
 * LocaleChange events once, resolves the saved setting or the system's preferred locale through
 * the fallback table, and loads translations when they are supported. refreshAndResoluteLocale
 * emits languageChanged only when the resolved locale differs from the current one.
 */
#include "manager/locale/language_region_repo.h"

#include "flavors/f.h"
#include "l10n/app_localization_delegate.h"
#include "manager/locale/string_locale.h"
#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

namespace stelo {
namespace {

const QString kLanguageRegionRepoTag = QStringLiteral("LanguageRegionRepo");

} // namespace

LanguageRegionRepo &LanguageRegionRepo::getInstance() {
    static auto *instance = new LanguageRegionRepo(StringLocale::instance());
    return *instance;
}

LanguageRegionRepo::LanguageRegionRepo(StringLocale &stringLocale)
    : m_stringLocale(stringLocale) {}

QCoro::Task<> LanguageRegionRepo::initInternal() {
    const OwnerGuard guard(this);
    co_await guarded(guard, m_stringLocale.init());
    const std::optional<Locale> &setting = m_stringLocale.locale();
    m_appLocale = setting ? *setting : localeFromString(systemLocaleName());
    log.d(kLanguageRegionRepoTag, QStringLiteral("initInternal ") + m_appLocale.toString());
}

Locale LanguageRegionRepo::refreshAndResoluteLocale(const std::optional<Locale> &locale) {
    const Locale requested = locale ? *locale : localeFromString(systemLocaleName());
    const Locale resolved = resolutionLocale(requested);
    log.d(kLanguageRegionRepoTag, QStringLiteral("refreshLocale %1, resolutionLocale = %2")
                                      .arg(requested.toString(), resolved.toString()));
    if (!LocaleExt::equals(m_appLocale, resolved)) {
        m_appLocale = resolved;
        log.d(kLanguageRegionRepoTag,
              QStringLiteral("language changed(%1), clear cache").arg(resolved.toString()));
        emit languageChanged();
    }
    return resolved;
}

Locale LanguageRegionRepo::applyPlatformLocale() {
    // The filter is installed only once. Without an application object the flag stays false, so a
    // later call tries again.
    if (!m_followsPlatformLocale && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
        m_followsPlatformLocale = true;
    }
    const std::optional<Locale> &setting = m_stringLocale.locale();
    const Locale resolved = refreshAndResoluteLocale(setting ? *setting : systemPreferredLocale());
    if (AppLocalizationDelegate::isSupported(resolved)) {
        AppLocalizationDelegate::load(resolved);
    }
    return resolved;
}

bool LanguageRegionRepo::eventFilter(QObject *watched, QEvent *event) {
    // A system locale change re-applies the locale; the event still goes on to the base filter.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange) {
        applyPlatformLocale();
    }
    return BaseAsyncMgr::eventFilter(watched, event);
}

Locale LanguageRegionRepo::resolutionLocale(const Locale &locale) {
    // Only the language code is looked up, so the requested region is replaced by the table
    // entry's. A language missing from the table, such as "xx", resolves to en_US.
    const QMap<QString, QLocale> table = F::forceFallbackLocale();
    const auto found = table.constFind(locale.languageCode());
    if (found == table.cend()) {
        return Locale(QStringLiteral("en"), QStringLiteral("US"));
    }
    return Locale(QLocale::languageToCode(found->language()), QLocale::territoryToCode(found->territory()));
}

Locale LanguageRegionRepo::localeFromString(const QString &name) {
    // For example, "de_AT.UTF-8" gives language "de" and country "AT", and "zh_Hans_CN" also gives
    // the script "Hans". "C" has one part, so it gives language "c" and the default country "US".
    // A last part without '.' is kept whole, since left(-1) returns the entire string.
    const QStringList parts = name.split(QLatin1Char('_'));
    const QString language = parts.first().toLower();
    std::optional<QString> script;
    if (parts.size() >= 3) {
        script = parts.at(1);
    }
    QString country = QStringLiteral("US");
    if (parts.size() >= 2) {
        const QString &last = parts.last();
        country = last.left(last.indexOf(QLatin1Char('.'))).toUpper();
    }
    return Locale::fromSubtags(language, script, country);
}

QString LanguageRegionRepo::systemLocaleName() {
    // POSIX precedence: the first non-empty of LC_ALL, LC_MESSAGES and LANG; "C" when all are
    // unset or empty.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) {
            return value;
        }
    }
    return QStringLiteral("C");
}

Locale LanguageRegionRepo::systemPreferredLocale() {
    const QLocale system = QLocale::system();
    std::optional<QString> script;
    const QString scriptCode = QLocale::scriptToCode(system.script());
    // The script counts only where it is not the one the language and country imply.
    if (system.script() != QLocale::AnyScript && system.bcp47Name().contains(QLatin1Char('-') + scriptCode)) {
        script = scriptCode;
    }
    std::optional<QString> country;
    if (system.territory() != QLocale::AnyTerritory) {
        country = QLocale::territoryToCode(system.territory());
    }
    return Locale::fromSubtags(QLocale::languageToCode(system.language()), script, country);
}

} // namespace stelo

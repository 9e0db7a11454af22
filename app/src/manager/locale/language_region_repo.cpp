#include "manager/locale/language_region_repo.h"

#include "l10n/app_localization_delegate.h"
#include "manager/locale/string_locale.h"
#include "utils/log/fe_log.h"

#include <QHash>
#include <QLocale>

namespace stelo {
namespace {

const QString kTag = QStringLiteral("LanguageRegionRepo");

// The application locale of each language the application speaks.
const QHash<QString, Locale> &forceFallbackLocale() {
    static const QHash<QString, Locale> table = {
        {QStringLiteral("en"), Locale(QStringLiteral("en"), QStringLiteral("US"))},
        {QStringLiteral("de"), Locale(QStringLiteral("de"), QStringLiteral("DE"))},
        {QStringLiteral("es"), Locale(QStringLiteral("es"), QStringLiteral("ES"))},
        {QStringLiteral("fr"), Locale(QStringLiteral("fr"), QStringLiteral("FR"))},
        {QStringLiteral("ja"), Locale(QStringLiteral("ja"), QStringLiteral("JP"))},
        {QStringLiteral("ko"), Locale(QStringLiteral("ko"), QStringLiteral("KR"))},
        {QStringLiteral("zh"), Locale(QStringLiteral("zh"), QStringLiteral("CN"))},
    };
    return table;
}

} // namespace

LanguageRegionRepo &LanguageRegionRepo::getInstance() {
    static auto *instance = new LanguageRegionRepo(StringLocale::instance());
    return *instance;
}

LanguageRegionRepo::LanguageRegionRepo(StringLocale &stringLocale)
    : m_stringLocale(stringLocale) {}

QCoro::Task<> LanguageRegionRepo::initInternal() {
    co_await m_stringLocale.init();
    const std::optional<Locale> &setting = m_stringLocale.locale();
    m_appLocale = setting ? *setting : localeFromString(systemLocaleName());
    log.d(kTag, QStringLiteral("initInternal ") + m_appLocale.toString());
}

Locale LanguageRegionRepo::refreshAndResoluteLocale(const std::optional<Locale> &locale) {
    const Locale requested = locale ? *locale : localeFromString(systemLocaleName());
    const Locale resolved = resolutionLocale(requested);
    log.d(kTag, QStringLiteral("refreshLocale %1, resolutionLocale = %2")
                    .arg(requested.toString(), resolved.toString()));
    if (!LocaleExt::equals(m_appLocale, resolved)) {
        m_appLocale = resolved;
        log.d(kTag, QStringLiteral("language changed(%1), clear cache").arg(resolved.toString()));
        emit languageChanged();
    }
    return resolved;
}

Locale LanguageRegionRepo::applyPlatformLocale() {
    const std::optional<Locale> &setting = m_stringLocale.locale();
    const Locale resolved = refreshAndResoluteLocale(setting ? *setting : systemPreferredLocale());
    if (AppLocalizationDelegate::isSupported(resolved)) {
        AppLocalizationDelegate::load(resolved);
    }
    return resolved;
}

Locale LanguageRegionRepo::resolutionLocale(const Locale &locale) {
    return forceFallbackLocale().value(locale.languageCode(),
                                       Locale(QStringLiteral("en"), QStringLiteral("US")));
}

Locale LanguageRegionRepo::localeFromString(const QString &name) {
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

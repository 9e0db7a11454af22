#pragma once

// Holds the application locale and resolves any requested locale to one of the seven the
// application speaks, ignoring script and country (zh_TW gives zh_CN, pt_BR gives en_US).

#include "manager/base/base_async_mgr.h"
#include "manager/locale/locale.h"

#include <optional>

namespace stelo {

class StringLocale;

class LanguageRegionRepo : public BaseAsyncMgr {
    Q_OBJECT

public:
    static LanguageRegionRepo &getInstance();
    // The application uses getInstance(); tests build their own over their own setting.
    explicit LanguageRegionRepo(StringLocale &stringLocale);

    // Empty until the start-up has run; read by the request head and text measurement.
    const Locale &appLocale() const { return m_appLocale; }

    // Resolves the requested locale (without one, the system locale by its name) and makes the
    // result the application locale; a change of language is logged and signalled.
    Locale refreshAndResoluteLocale(const std::optional<Locale> &locale = std::nullopt);
    // What the application root does before its first screen: resolves the locale the platform
    // requests (the setting's when the user chose one, else the system's preferred one) and makes
    // the texts of the result current. From then on, a change of the platform's locales (the
    // application's LocaleChange event) resolves again, as a rebuilt root would.
    Locale applyPlatformLocale();

    // One of the seven application locales, by the language code alone; en_US for any other.
    static Locale resolutionLocale(const Locale &locale);
    // "en_US.UTF-8" gives en_US, "zh_Hans_CN" zh with script Hans, "de" de_US.
    static Locale localeFromString(const QString &name);
    // The operating system's name for the user's locale: LC_ALL, else LC_MESSAGES, else LANG.
    static QString systemLocaleName();
    // The system's preferred locale, built from the parts of the toolkit's system locale.
    static Locale systemPreferredLocale();

signals:
    // Once for every change of the application locale. The response caches clear on it, so that
    // data fetched in the old language is fetched again.
    void languageChanged();

protected:
    QCoro::Task<> initInternal() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StringLocale &m_stringLocale;
    Locale m_appLocale;
    bool m_followsPlatformLocale = false;
};

} // namespace stelo

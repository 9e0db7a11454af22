#pragma once

// The locale the user chose, for the application root. Filled by the language repository.

#include <QLocale>

#include <optional>

namespace stelo {

class StringLocale {
public:
    static StringLocale &getInstance();

    // Absent until a locale was resolved.
    std::optional<QLocale> locale() const { return m_locale; }

private:
    StringLocale() = default;

    std::optional<QLocale> m_locale;
};

} // namespace stelo

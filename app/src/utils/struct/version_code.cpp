#include "utils/struct/version_code.h"

#include <QStringList>

namespace stelo {

qint64 getVersionCodeFromFourStageName(const std::optional<QString> &name) {
    if (!name || name->isEmpty()) {
        return 0;
    }
    const QStringList parts = name->split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return 0;
    }
    constexpr quint64 weights[4] = {1'000'000'000ULL, 1'000'000ULL, 1'000ULL, 1ULL};
    quint64 code = 0;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const qint64 part = parts[i].trimmed().toLongLong(&ok, 10);
        // Unsigned arithmetic wraps where signed would overflow.
        code += (ok ? static_cast<quint64>(part) : 0ULL) * weights[i];
    }
    return static_cast<qint64>(code);
}

bool isValidVersion(const std::optional<QString> &version) {
    return version && !version->isEmpty() && *version != QLatin1String("0");
}

} // namespace stelo

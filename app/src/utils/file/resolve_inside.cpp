#include "utils/file/resolve_inside.h"

#include <QStringList>

namespace stelo {

std::optional<QString> resolveInside(const QString &base, const QString &relative) {
    QString path = relative;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':'))) {
        return std::nullopt;
    }
    QStringList kept;
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".")) {
            continue;
        }
        if (segment == QLatin1String("..")) {
            if (kept.isEmpty()) {
                return std::nullopt;
            }
            kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    if (kept.isEmpty()) {
        return base;
    }
    QString joined = base;
    if (!joined.endsWith(QLatin1Char('/'))) {
        joined += QLatin1Char('/');
    }
    return joined + kept.join(QLatin1Char('/'));
}

bool isPlainName(const QString &name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':'));
}

} // namespace stelo

#include "utils/file/safe_file_name.h"

namespace stelo {
namespace {

bool isForbidden(QChar c) {
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || kForbidden.contains(c);
}

QString cleaned(const QString &name) {
    QString result = name;
    for (QChar &c : result) {
        if (isForbidden(c)) {
            c = QLatin1Char('_');
        }
    }
    qsizetype end = result.size();
    while (end > 0 && (result[end - 1] == QLatin1Char('.') || result[end - 1].isSpace())) {
        --end;
    }
    result.truncate(end);
    return result;
}

} // namespace

QString safeFileName(const QString &name, const QString &fallback) {
    const QString fromName = cleaned(name);
    // Without trailing dots, "." and ".." cannot remain: a name is usable when anything is left.
    if (!fromName.isEmpty()) {
        return fromName;
    }
    const QString fromFallback = cleaned(fallback);
    return fromFallback.isEmpty() ? QStringLiteral("_") : fromFallback;
}

} // namespace stelo

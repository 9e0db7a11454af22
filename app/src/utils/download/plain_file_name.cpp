#include "utils/download/plain_file_name.h"

namespace stelo {

bool isPlainFileName(const QString &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.isNull()) {
            return false;
        }
    }
    return true;
}

} // namespace stelo

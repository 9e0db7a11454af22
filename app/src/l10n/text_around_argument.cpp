#include "l10n/text_around_argument.h"

namespace stelo {

TextAroundArgument splitAtArgument(const std::function<QString(const QString &argument)> &fill) {
    // The object replacement character stands for an embedded object and is in no catalog text.
    const QString marker(QChar(0xFFFC));
    const QString text = fill(marker);
    const qsizetype at = text.indexOf(marker);
    if (at < 0) {
        return {text, {}};
    }
    return {text.left(at), text.mid(at + marker.size())};
}

} // namespace stelo

/*
 * Renders the three EDID fields as one labelled line; the single multi-argument arg call fills all
 * three in one pass, so a "%" inside a field stays literal.
 */
#include "utils/windows/monitor_info.h"

namespace stelo {

QString MonitorInfo::toString() const {
    return QStringLiteral("MonitorInfo{manufacturer: %1, model: %2, serialNumber: %3}")
        .arg(manufacturer, model, serialNumber);
}

} // namespace stelo

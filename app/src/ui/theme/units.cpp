#include "ui/theme/units.h"

#include <QJSEngine>

namespace stelo {

Units &Units::instance() {
    static Units units;
    return units;
}

Units *Units::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void Units::setScale(qreal scale) {
    if (!qFuzzyCompare(scale, m_scale)) {
        m_scale = scale;
        emit scaleChanged();
    }
}

} // namespace stelo

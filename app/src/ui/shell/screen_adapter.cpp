#include "ui/shell/screen_adapter.h"

#include <algorithm>

namespace stelo {

ScreenAdapter::ScreenAdapter(QObject *parent)
    : QObject(parent) {}

qreal ScreenAdapter::scaleFor(QSizeF designSize, bool proportional, qreal fixedScale, QSizeF windowSize) {
    // Before the window has a size there is nothing to be proportional to.
    if (!proportional || designSize.isEmpty() || windowSize.isEmpty()) {
        return fixedScale;
    }
    return std::min(windowSize.width() / designSize.width(), windowSize.height() / designSize.height());
}

void ScreenAdapter::setDesignSize(QSizeF size) {
    if (size != m_designSize) {
        m_designSize = size;
        emit scaleChanged();
    }
}

void ScreenAdapter::setProportional(bool on) {
    if (on != m_proportional) {
        m_proportional = on;
        emit scaleChanged();
    }
}

void ScreenAdapter::setFixedScale(qreal scale) {
    if (!qFuzzyCompare(scale, m_fixedScale)) {
        m_fixedScale = scale;
        emit scaleChanged();
    }
}

void ScreenAdapter::setWindowSize(QSizeF size) {
    if (size != m_windowSize) {
        m_windowSize = size;
        emit scaleChanged();
    }
}

} // namespace stelo

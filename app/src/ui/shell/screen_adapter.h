#pragma once

// The screen-size adaptation of a shell: sizes given in design units are multiplied by one scale,
// the smaller of the width and height scales. Proportional scaling follows the window; otherwise
// both scales are the fixed factor.

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class ScreenAdapter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF designSize READ designSize WRITE setDesignSize NOTIFY scaleChanged)
    Q_PROPERTY(bool proportional READ proportional WRITE setProportional NOTIFY scaleChanged)
    Q_PROPERTY(qreal fixedScale READ fixedScale WRITE setFixedScale NOTIFY scaleChanged)
    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY scaleChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY scaleChanged)

public:
    explicit ScreenAdapter(QObject *parent = nullptr);

    static qreal scaleFor(QSizeF designSize, bool proportional, qreal fixedScale, QSizeF windowSize);

    QSizeF designSize() const { return m_designSize; }
    void setDesignSize(QSizeF size);
    bool proportional() const { return m_proportional; }
    void setProportional(bool on);
    qreal fixedScale() const { return m_fixedScale; }
    void setFixedScale(qreal scale);
    QSizeF windowSize() const { return m_windowSize; }
    void setWindowSize(QSizeF size);
    qreal scale() const { return scaleFor(m_designSize, m_proportional, m_fixedScale, m_windowSize); }

signals:
    void scaleChanged();

private:
    QSizeF m_designSize{1920, 1080};
    bool m_proportional = false;
    qreal m_fixedScale = 1;
    QSizeF m_windowSize;
};

} // namespace stelo

#pragma once

// The screen-size adaptation in force: one design unit is `scale` logical pixels. The shell on
// screen (full, lite or player) binds its adapter's scale here; every size and scaled text style
// of the pages goes through it.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace stelo {

class Units : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal scale READ scale WRITE setScale NOTIFY scaleChanged)

public:
    static Units &instance();
    static Units *create(QQmlEngine *, QJSEngine *);

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    // A length in design units as logical pixels.
    Q_INVOKABLE qreal dp(qreal units) const { return units * m_scale; }

signals:
    void scaleChanged();

private:
    Units() = default;

    qreal m_scale = 1;
};

} // namespace stelo

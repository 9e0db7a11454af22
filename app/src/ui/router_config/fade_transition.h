#pragma once

// The page transition of every route: 300 ms each way, linear. The page grows from 0.85 to its
// full size about its centre; it stays invisible for the first half and fades in over the second.
// In reverse the same values run backwards.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class FadeTransition : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int duration READ duration CONSTANT)

public:
    explicit FadeTransition(QObject *parent = nullptr);

    static constexpr int durationMs = 300;

    int duration() const { return durationMs; }
    // t runs from 0 to 1 over the transition.
    Q_INVOKABLE static qreal scaleAt(qreal t) { return 0.85 + 0.15 * t; }
    Q_INVOKABLE static qreal opacityAt(qreal t) { return t <= 0.5 ? 0 : 2 * (t - 0.5); }
};

} // namespace stelo

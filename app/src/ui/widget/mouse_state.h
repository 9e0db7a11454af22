#pragma once

// The pointer's relation to a clickable control, and the hover and press colours derived from it.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class MouseState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("MouseState only names the pointer states")

public:
    // QML reads enumeration values only by capitalised names, hence the second spelling.
    enum Value { normal, hover, tap, Normal = normal, Hover = hover, Tap = tap };
    Q_ENUM(Value)
};

class MouseStateColorExt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MouseStateColorExt(QObject *parent = nullptr);

    // normal: the colour; hover: every channel (alpha too) a `step` of the way to 255, tap: twice
    // that; channels truncated.
    Q_INVOKABLE static QColor getColor(stelo::MouseState::Value state, QColor color, qreal step = 0.1);
};

} // namespace stelo

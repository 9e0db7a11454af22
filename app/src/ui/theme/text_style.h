#pragma once

// A text style: family, size, weight and colour. A scaled style's size is in design units and
// becomes logical pixels through the screen adaptation's scale (Units); an unscaled one is used
// as given. QML binds a Text's font to `style.fontAt(Units.scale)` so that it follows the scale.

#include <QColor>
#include <QFont>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class TextStyle {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    Q_PROPERTY(QString family MEMBER family)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(bool scaled MEMBER scaled)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QColor decorationColor MEMBER decorationColor)

public:
    static QString defaultFamily() { return QStringLiteral("NotoSansSC-Regular"); }

    // The size in logical pixels under the given scale.
    Q_INVOKABLE qreal pixelSizeAt(qreal scale) const { return scaled ? size * scale : size; }
    // The font under the given scale (pixel sizes are whole pixels).
    Q_INVOKABLE QFont fontAt(qreal scale) const;

    bool operator==(const TextStyle &other) const = default;

    QString family = defaultFamily();
    qreal size = 14;
    bool scaled = true;
    int weight = QFont::Normal;
    QColor color = Qt::white;
    // Only meaningful when a decoration is drawn; follows the text colour where a style sets it.
    QColor decorationColor;
};

} // namespace stelo

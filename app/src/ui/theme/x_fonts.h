#pragma once

// The text styles of every page. Colours default to white where a caller may leave them out.

#include "ui/theme/text_style.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class XFonts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit XFonts(QObject *parent = nullptr);

    // Unscaled, weight 600.
    Q_INVOKABLE static stelo::TextStyle t(qreal size, QColor color);
    Q_INVOKABLE static stelo::TextStyle t14();
    Q_INVOKABLE static stelo::TextStyle t18(QColor color = Qt::white);
    Q_INVOKABLE static stelo::TextStyle t20(QColor color = Qt::white, int fontWeight = 400);
    Q_INVOKABLE static stelo::TextStyle t24(int weight, QColor color = Qt::white);
    Q_INVOKABLE static stelo::TextStyle t28();
    Q_INVOKABLE static stelo::TextStyle t30(QColor color = Qt::white, int fontWeight = 700);
    Q_INVOKABLE static stelo::TextStyle t40(QColor color = Qt::white);
    // Unscaled, weight 700, family "BarlowCondensed-Bold".
    Q_INVOKABLE static stelo::TextStyle tBarlowCondensedBold(qreal size, QColor color = Qt::white);
};

} // namespace stelo

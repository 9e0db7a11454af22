#pragma once

// The brand colours of the current theme for QML.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class XColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor primaryVariant READ primaryVariant CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)

public:
    explicit XColors(QObject *parent = nullptr);

    static QColor primary();
    static QColor primaryVariant();
    static QColor onPrimary();
};

} // namespace stelo

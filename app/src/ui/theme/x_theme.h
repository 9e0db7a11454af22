#pragma once

// Named text roles of the pages, built on the XFonts styles. The info roles default to white at
// 60 % opacity.

#include "ui/theme/text_style.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class XTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr QRgb white60 = 0x99FFFFFF;

    explicit XTheme(QObject *parent = nullptr);

    Q_INVOKABLE static stelo::TextStyle fontPriorityTitle(QColor color = Qt::white);
    Q_INVOKABLE static stelo::TextStyle fontSubTitle(QColor color = Qt::white);
    Q_INVOKABLE static stelo::TextStyle fontInfo(QColor color = QColor::fromRgba(white60));
    Q_INVOKABLE static stelo::TextStyle fontSubPriorityInfo(QColor color = QColor::fromRgba(white60));
    Q_INVOKABLE static stelo::TextStyle fontSubInfo(QColor color = QColor::fromRgba(white60));
    Q_INVOKABLE static stelo::TextStyle fontMinorInfo(QColor color = QColor::fromRgba(white60));
};

} // namespace stelo

#pragma once

// Whether a one-line text fits the width a marquee text has, measured at the font's own size
// whatever the desktop's text scaling (XFontTextScaler). The text gets 12 pixels less than the
// box, so one that fits only without that margin scrolls.

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class MarqueeMeasure : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal margin READ textMargin CONSTANT)

public:
    static constexpr qreal margin = 12;

    explicit MarqueeMeasure(QObject *parent = nullptr);

    static qreal textMargin() { return margin; }

    Q_INVOKABLE static qreal textWidth(const QString &text, const QFont &font);
    // Takes the text's measured width, so that a text is laid out once for both.
    Q_INVOKABLE static bool overflows(qreal textWidth, qreal availableWidth);
    // The measured line height plus 2: the most the control may take.
    Q_INVOKABLE static qreal maxHeight(const QFont &font);
};

} // namespace stelo

#pragma once

// The label a progress button shows when it is given no text of its own.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class ProgressLabel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ProgressLabel(QObject *parent = nullptr);

    // The progress (0 to 1) as a whole percentage, halves away from zero: 0.125 is "13%".
    Q_INVOKABLE static QString percent(double progress);
};

} // namespace stelo

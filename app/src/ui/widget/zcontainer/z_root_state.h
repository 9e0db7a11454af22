#pragma once

// One z-root's view of the z switch, alive while the z-root is on screen: it passes every change
// of the manager on to its z-root and stops listening when it goes.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class ZRootState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enableZ READ enableZ NOTIFY enableZChanged)
    Q_PROPERTY(bool translateRightEye READ translateRightEye CONSTANT)

public:
    explicit ZRootState(QObject *parent = nullptr);

    bool enableZ() const;
    bool translateRightEye() const { return true; }

signals:
    void enableZChanged();
};

} // namespace stelo

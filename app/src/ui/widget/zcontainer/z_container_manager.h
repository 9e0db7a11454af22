#pragma once

// The process-wide z switch: while it is on, every z-root draws its subtree for the left and the
// right eye. Writing the value it already has notifies nobody.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace stelo {

class ZContainerManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enableZ READ enableZ WRITE setEnableZ NOTIFY enableZChanged)
    Q_PROPERTY(bool translateRightEye READ translateRightEye CONSTANT)

public:
    static ZContainerManager &getInstance();
    static ZContainerManager *create(QQmlEngine *, QJSEngine *);

    bool enableZ() const { return m_enableZ; }
    void setEnableZ(bool enableZ);
    bool translateRightEye() const { return true; }

signals:
    void enableZChanged(bool enableZ);

private:
    ZContainerManager() = default;

    bool m_enableZ = false;
};

} // namespace stelo

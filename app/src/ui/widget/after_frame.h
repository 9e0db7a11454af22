#pragma once

// Tells QML when the window's next frame has been drawn: `arm(window)`, then `drawn` once, on
// the UI thread. The window reports frames from its render thread, so the report comes to this
// object as a queued call: nothing of it runs on the render thread, and the connection ends with
// this object, also when it goes before the frame came.

#include <QMetaObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QQuickWindow>

namespace stelo {

class AfterFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AfterFrame(QObject *parent = nullptr);

    Q_INVOKABLE void arm(QQuickWindow *window);

signals:
    void drawn();

private:
    void onFrameSwapped(quint64 arming);

    QMetaObject::Connection m_connection;
    // Counts the armings, so that a report is taken only for the arming it was made for.
    quint64 m_arming = 0;
};

} // namespace stelo

#include "ui/widget/after_frame.h"

#include <QQuickWindow>

namespace stelo {

AfterFrame::AfterFrame(QObject *parent)
    : QObject(parent) {}

void AfterFrame::arm(QQuickWindow *window) {
    if (window == nullptr || m_connection) {
        return;
    }
    QPointer<AfterFrame> self(this);
    m_connection = connect(
        window, &QQuickWindow::frameSwapped, window,
        [self, window] {
            QMetaObject::invokeMethod(
                window,
                [self] {
                    if (self != nullptr && self->m_connection) {
                        disconnect(self->m_connection);
                        self->m_connection = {};
                        emit self->drawn();
                    }
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    window->update();
}

} // namespace stelo

#include "ui/widget/after_frame.h"

#include <QQuickWindow>

namespace stelo {

AfterFrame::AfterFrame(QObject *parent)
    : QObject(parent) {}

void AfterFrame::arm(QQuickWindow *window) {
    if (window == nullptr || m_connection) {
        return;
    }
    m_connection =
        connect(window, &QQuickWindow::frameSwapped, this, &AfterFrame::onFrameSwapped, Qt::QueuedConnection);
    window->update();
}

void AfterFrame::onFrameSwapped() {
    // Frames swapped before the first of them came through arrive after the disconnect.
    if (!m_connection) {
        return;
    }
    disconnect(m_connection);
    m_connection = {};
    emit drawn();
}

} // namespace stelo

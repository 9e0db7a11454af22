#include "ui/widget/after_frame.h"

#include <QQuickWindow>

namespace stelo {

AfterFrame::AfterFrame(QObject *parent)
    : QObject(parent) {}

void AfterFrame::arm(QQuickWindow *window) {
    if (window == nullptr || m_connection) {
        return;
    }
    const quint64 arming = ++m_arming;
    m_connection = connect(
        window, &QQuickWindow::frameSwapped, this, [this, arming] { onFrameSwapped(arming); },
        Qt::QueuedConnection);
    window->update();
}

void AfterFrame::onFrameSwapped(quint64 arming) {
    // Reports of frames swapped before the first of them came through still arrive after the
    // disconnect, also once a receiver of `drawn` armed this again: they belong to the arming
    // before, and the new one waits for a frame of its own.
    if (arming != m_arming || !m_connection) {
        return;
    }
    disconnect(m_connection);
    m_connection = {};
    emit drawn();
}

} // namespace stelo

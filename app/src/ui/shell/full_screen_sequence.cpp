#include "ui/shell/full_screen_sequence.h"

#include "ui/shell/window_frame.h"
#include "utils/log/fe_log.h"

#include <QTimer>

namespace stelo {

FullScreenSequence::FullScreenSequence(QObject *parent)
    : QObject(parent) {}

void FullScreenSequence::setWindow(QWindow *window) {
    if (window != m_window) {
        m_window = window;
        emit windowChanged();
    }
}

void FullScreenSequence::start() {
    if (m_window == nullptr) {
        log.w("FullScreenSequence", "no window to show full screen");
        finish();
        return;
    }
    m_finished = false;
    emit finishedChanged();
    WindowFrame::maximize(m_window);
    QTimer::singleShot(fullScreenDelayMs, this, [this] {
        if (m_window != nullptr) {
            WindowFrame::setFullScreen(m_window, true);
        }
        finish();
    });
}

void FullScreenSequence::finish() {
    m_finished = true;
    emit finishedChanged();
}

} // namespace stelo

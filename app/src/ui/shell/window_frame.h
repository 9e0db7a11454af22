#pragma once

// Operations on the application's native window frame.

#include <QSize>

class QWindow;

namespace stelo {

class WindowFrame {
public:
    static constexpr QSize fullMinimumSize{880, 600};
    static constexpr QSize fullSize{960, 600};

    // The full edition's window: minimum 880x600, size 960x600, at the top centre of its screen,
    // then shown.
    static void applyFullEditionGeometry(QWindow *window);
    // True enters full screen, false leaves it; the window has no system frame either way.
    static void setFullScreen(QWindow *window, bool on);
    static void maximize(QWindow *window);
    // Neither maximised nor minimised.
    static void restore(QWindow *window);
};

} // namespace stelo

#pragma once

// Builds a z-root's part of the scene graph, frame by frame: pushZRoot opens the z-root's scope
// (reusing the previous frame's layer), the subtree's content goes in, pop lays out the eyes. The
// content may hold only a part of the z-root (where its subtree draws); each eye shows that part
// where the whole would have put it.

#include "z_root_engine_layer.h"

#include <QRectF>

class QQuickWindow;
class QSGTexture;

namespace stelo {

class SceneBuilder {
public:
    explicit SceneBuilder(QQuickWindow *window)
        : m_window(window) {}

    ZRootEngineLayer *pushZRoot(bool enableZ, bool translateRightEye, double width, const QRectF &part,
                                ZRootEngineLayer *oldLayer);
    // The content of the open scope.
    void addTexture(QSGTexture *texture);
    void pop();

private:
    QQuickWindow *m_window;
    ZRootEngineLayer *m_open = nullptr;
    bool m_enableZ = false;
    bool m_translateRightEye = true;
    double m_width = 0;
    QRectF m_part;
};

} // namespace stelo

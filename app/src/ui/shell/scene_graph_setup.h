#pragma once

// How every window draws, fixed before the first one exists. OpenGL, as libmpv's render API and
// the GLSL filters need. No depth buffer: the pages are flat and nearly every item is blended, so
// the renderer's depth test saves no drawing and costs a depth read for every pixel drawn, which a
// software rasteriser (Mesa's llvmpipe) pays in full. Without it the items are drawn in their
// stacking order, to the same pixels.

#include <QQuickWindow>
#include <QtGlobal>

namespace stelo {

inline void useSceneGraphSettings() {
    qputenv("QSG_NO_DEPTH_BUFFER", "1");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

} // namespace stelo

#include "scene_builder.h"

namespace stelo {

ZRootEngineLayer *SceneBuilder::pushZRoot(bool enableZ, bool translateRightEye, double width,
                                          const QRectF &part, ZRootEngineLayer *oldLayer) {
    m_open = oldLayer != nullptr ? oldLayer : new ZRootEngineLayer(m_window);
    m_enableZ = enableZ;
    m_translateRightEye = translateRightEye;
    m_width = width;
    m_part = part;
    return m_open;
}

void SceneBuilder::addTexture(QSGTexture *texture) {
    m_open->setTexture(texture);
}

void SceneBuilder::pop() {
    // With z off the subtree draws itself and the eyes stay empty. With it on each eye shows the
    // texture's part squeezed to half its width where the whole would have put it; the right eye's
    // picture is moved into the right half.
    const double squeeze = m_enableZ ? 0.5 : 0;
    const QRectF left(m_part.x() * squeeze, m_part.y(), m_part.width() * squeeze, m_part.height());
    const double rightX = m_translateRightEye ? m_width * squeeze : 0;
    m_open->setEyes(left, left.translated(rightX, 0));
    m_open = nullptr;
}

} // namespace stelo

#include "scene_builder.h"

namespace stelo {

ZRootEngineLayer *SceneBuilder::pushZRoot(bool enableZ, bool translateRightEye, double width, double height,
                                          ZRootEngineLayer *oldLayer) {
    m_open = oldLayer != nullptr ? oldLayer : new ZRootEngineLayer(m_window);
    m_enableZ = enableZ;
    m_translateRightEye = translateRightEye;
    m_width = width;
    m_height = height;
    return m_open;
}

void SceneBuilder::addTexture(QSGTexture *texture) {
    m_open->setTexture(texture);
}

void SceneBuilder::pop() {
    // With z off the subtree draws itself and the eyes stay empty. With it on each eye gets half the
    // width; the right eye's picture is moved into the right half.
    const double eyeWidth = m_enableZ ? m_width / 2 : 0;
    const double rightX = m_translateRightEye ? eyeWidth : 0;
    m_open->setEyes(QRectF(0, 0, eyeWidth, m_height), QRectF(rightX, 0, eyeWidth, m_height));
    m_open = nullptr;
}

} // namespace stelo

#include "z_root_engine_layer.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace stelo {

ZRootEngineLayer::ZRootEngineLayer(QQuickWindow *window)
    : m_left(window->createImageNode())
    , m_right(window->createImageNode()) {
    setFlag(UsePreprocess);
    for (QSGImageNode *eye : {m_left, m_right}) {
        eye->setFiltering(QSGTexture::Linear);
        eye->setOwnsTexture(false);
        appendChildNode(eye);
    }
}

void ZRootEngineLayer::setTexture(QSGTexture *texture) {
    m_texture = texture;
    for (QSGImageNode *eye : {m_left, m_right}) {
        eye->setTexture(texture);
    }
}

void ZRootEngineLayer::setEyes(const QRectF &left, const QRectF &right) {
    m_left->setRect(left);
    m_right->setRect(right);
}

void ZRootEngineLayer::preprocess() {
    if (auto *layer = qobject_cast<QSGDynamicTexture *>(m_texture)) {
        layer->updateTexture();
    }
}

} // namespace stelo

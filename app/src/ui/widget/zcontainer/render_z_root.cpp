#include "render_z_root.h"

#include "scene_builder.h"

#include <QSGTextureProvider>

namespace stelo {

RenderZRoot::RenderZRoot(QQuickItem *parent)
    : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

RenderZRoot::~RenderZRoot() = default;

void RenderZRoot::setEnableZ(bool enableZ) {
    if (enableZ == m_enableZ) {
        return;
    }
    m_enableZ = enableZ;
    if (m_layer) {
        m_layer->enableZ = enableZ;
    }
    update();
    emit enableZChanged();
}

void RenderZRoot::setTranslateRightEye(bool translateRightEye) {
    if (translateRightEye == m_translateRightEye) {
        return;
    }
    if (m_layer) {
        m_layer->translateRightEye = translateRightEye;
    }
    m_translateRightEye = translateRightEye;
    update();
    emit translateRightEyeChanged();
}

void RenderZRoot::setChild(QQuickItem *child) {
    if (child == m_child) {
        return;
    }
    m_child = child;
    update();
    emit childChanged();
}

void RenderZRoot::setLayerSource(QQuickItem *source) {
    if (source == m_layerSource) {
        return;
    }
    m_layerSource = source;
    update();
    emit layerSourceChanged();
}

void RenderZRoot::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_layer) {
        m_layer->size = newGeometry.size();
    }
}

QSGNode *RenderZRoot::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) {
    if (!m_child || m_child->childItems().isEmpty()) {
        m_layer.reset();
        delete oldNode;
        return nullptr;
    }
    if (!m_layer) {
        m_layer = std::make_unique<ZRootLayer>(ZRootLayer{m_enableZ, m_translateRightEye, size(), nullptr});
    }
    QSGTexture *content = nullptr;
    if (m_enableZ && m_layerSource && m_layerSource->isTextureProvider()) {
        content = m_layerSource->textureProvider()->texture();
    }
    SceneBuilder builder(window());
    QSGNode *node = m_layer->addToScene(builder, content);
    if (node != oldNode) {
        delete oldNode;
    }
    return node;
}

} // namespace stelo

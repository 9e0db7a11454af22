#include "render_z_root.h"

#include "scene_builder.h"

#include <QQuickWindow>
#include <QSGTextureProvider>

#include <algorithm>
#include <cmath>

namespace stelo {
namespace {

// Adds where `item` and its children draw to `drawn`, in `root`'s coordinates and inside `clip`.
// Hidden or fully transparent items draw nothing; a clipping item keeps its children inside it.
void uniteDrawn(const QQuickItem *root, const QQuickItem *item, QRectF clip, QRectF &drawn) {
    if (!item->isVisible() || item->opacity() <= 0) {
        return;
    }
    if (item->clip()) {
        clip &= item->mapRectToItem(root, item->clipRect());
    }
    if (item->flags().testFlag(QQuickItem::ItemHasContents)) {
        drawn |= item->mapRectToItem(root, item->boundingRect()) & clip;
    }
    for (const QQuickItem *child : item->childItems()) {
        uniteDrawn(root, child, clip, drawn);
    }
}

bool whole(qreal value) {
    return value == std::floor(value);
}

} // namespace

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
    m_part.reset();
    update();
    emit childChanged();
}

void RenderZRoot::setLayerSource(QQuickItem *source) {
    if (source == m_layerSource) {
        return;
    }
    m_layerSource = source;
    m_part.reset();
    update();
    emit layerSourceChanged();
}

void RenderZRoot::itemChange(ItemChange change, const ItemChangeData &value) {
    if (change == ItemSceneChange) {
        disconnect(m_frameWatch);
        if (value.window != nullptr) {
            // Emitted on this thread before each synchronisation, with the items in their places.
            m_frameWatch = connect(value.window, &QQuickWindow::afterAnimating, this, &RenderZRoot::fitLayer);
        }
    }
    QQuickItem::itemChange(change, value);
}

void RenderZRoot::fitLayer() {
    if (!m_enableZ || !m_child || !m_layerSource) {
        return;
    }
    const QRectF part = drawnPart();
    if (part == m_part) {
        return;
    }
    m_part = part;
    if (!part.isEmpty()) {
        m_layerSource->setProperty("sourceRect", part);
    }
    update();
}

// The drawn part widened to whole pixels, with two transparent ones around it: each eye squeezes
// two columns into one and filters across the texture's edges, so the part's pixels land and blend
// exactly where the whole texture's did. A fractional pixel ratio or size would shift them: the
// whole stays then. The part's size follows the drawn size only, not where a fractional edge
// falls, so that a moving pointer does not make the layer a new texture at every step.
QRectF RenderZRoot::drawnPart() const {
    const QRectF all(QPointF(0, 0), m_child->size());
    if (!whole(window()->effectiveDevicePixelRatio()) || !whole(all.width()) || !whole(all.height())) {
        return all;
    }
    QRectF drawn;
    uniteDrawn(m_child, m_child, all, drawn);
    if (drawn.isEmpty()) {
        return {};
    }
    constexpr double kMargin = 2;
    const QRectF part(std::floor(drawn.left()) - kMargin, std::floor(drawn.top()) - kMargin,
                      std::ceil(drawn.width()) + 1 + 2 * kMargin,
                      std::ceil(drawn.height()) + 1 + 2 * kMargin);
    return part & all;
}

void RenderZRoot::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_layer) {
        m_layer->size = newGeometry.size();
    }
}

QSGNode *RenderZRoot::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) {
    const QRectF part = m_part.value_or(QRectF(QPointF(0, 0), size()));
    if (!m_child || m_child->childItems().isEmpty() || part.isEmpty()) {
        m_layer.reset();
        delete oldNode;
        return nullptr;
    }
    if (!m_layer) {
        m_layer =
            std::make_unique<ZRootLayer>(ZRootLayer{m_enableZ, m_translateRightEye, size(), part, nullptr});
    }
    m_layer->part = part;
    // The node the scene holds now: none once this item has left a scene, whose nodes went with it.
    m_layer->engineLayer = static_cast<ZRootEngineLayer *>(oldNode);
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

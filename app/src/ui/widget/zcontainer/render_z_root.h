#pragma once

// The render box of a z-root. It keeps one layer while its subtree has content and writes flag and
// size changes into it in place; every paint pushes that layer with the subtree's texture. While z
// is on the texture holds only the part of the subtree that draws (a pointer, a bar), so that a
// mostly empty z-root is not rendered and squeezed whole for every frame. That part is measured
// from the items' bounds on the UI thread before each frame the window draws itself (a grab of the
// window shows the part of the frame before): content must draw inside its items' bounds, and not
// be moved by animators, which move it on the render thread only. Input is not its business: the
// subtree keeps receiving it where it lies.

#include "z_root_layer.h"

#include <QPointer>
#include <QQuickItem>

#include <memory>
#include <optional>

namespace stelo {

class RenderZRoot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enableZ READ enableZ WRITE setEnableZ NOTIFY enableZChanged)
    Q_PROPERTY(bool translateRightEye READ translateRightEye WRITE setTranslateRightEye NOTIFY
                   translateRightEyeChanged)
    // The clipped subtree, and the texture source that renders it.
    Q_PROPERTY(QQuickItem *child READ child WRITE setChild NOTIFY childChanged)
    Q_PROPERTY(QQuickItem *layerSource READ layerSource WRITE setLayerSource NOTIFY layerSourceChanged)

public:
    explicit RenderZRoot(QQuickItem *parent = nullptr);
    ~RenderZRoot() override;

    bool enableZ() const { return m_enableZ; }
    void setEnableZ(bool enableZ);
    bool translateRightEye() const { return m_translateRightEye; }
    void setTranslateRightEye(bool translateRightEye);
    QQuickItem *child() const { return m_child; }
    void setChild(QQuickItem *child);
    QQuickItem *layerSource() const { return m_layerSource; }
    void setLayerSource(QQuickItem *source);

signals:
    void enableZChanged();
    void translateRightEyeChanged();
    void childChanged();
    void layerSourceChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Before each synchronisation: fits the texture to the part of the subtree that draws now.
    void fitLayer();
    QRectF drawnPart() const;

    bool m_enableZ = false;
    bool m_translateRightEye = true;
    QPointer<QQuickItem> m_child;
    QPointer<QQuickItem> m_layerSource;
    std::unique_ptr<ZRootLayer> m_layer;
    // The part of the subtree the texture holds (empty: nothing draws); unset: the whole.
    std::optional<QRectF> m_part;
    QMetaObject::Connection m_frameWatch;
};

} // namespace stelo

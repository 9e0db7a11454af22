#pragma once

// The scene-graph side of a z-root: the subtree's texture drawn once for each eye, the left eye
// in the left half, the right eye beside it. It brings the subtree's texture up to date before
// each frame is drawn, as texture consumers of the scene graph do.

#include <QRectF>
#include <QSGNode>

class QSGImageNode;
class QSGTexture;
class QQuickWindow;

namespace stelo {

class ZRootEngineLayer : public QSGNode {
public:
    explicit ZRootEngineLayer(QQuickWindow *window);

    void setTexture(QSGTexture *texture);
    void setEyes(const QRectF &left, const QRectF &right);
    void preprocess() override;

private:
    QSGImageNode *m_left;
    QSGImageNode *m_right;
    QSGTexture *m_texture = nullptr;
};

} // namespace stelo

#pragma once

// Shows a plugin texture (a player's video output) fitted inside the item, keeping its shape,
// centred on black. The plugin draws on the render thread just before the frame is drawn. A new
// picture asks the render thread for a frame of the scene as it stands: were it an item update,
// the UI thread would sync the scene and wait for the frame in progress, which with a software
// renderer can take longer than a frame.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

namespace stelo {

class VideoTextureItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(VideoTexture)
    Q_PROPERTY(qint64 textureId READ textureId WRITE setTextureId NOTIFY textureIdChanged)

public:
    explicit VideoTextureItem(QQuickItem *parent = nullptr);
    ~VideoTextureItem() override;

    qint64 textureId() const { return m_textureId; }
    void setTextureId(qint64 id);
    // Pictures drawn into the texture that this item has shown so far.
    Q_INVOKABLE int framesShown() const { return *m_framesShown; }

signals:
    void textureIdChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    qint64 m_textureId = -1;
    // Shared with the node: the render thread may draw a frame of the scene as it stands after
    // the item has gone, until the next sync takes the node away.
    std::shared_ptr<std::atomic<int>> m_framesShown = std::make_shared<std::atomic<int>>(0);
};

} // namespace stelo

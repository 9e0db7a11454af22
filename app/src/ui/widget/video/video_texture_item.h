#pragma once

// Shows a plugin texture (a player's video output) fitted inside the item, keeping its shape,
// centred on black. The plugin draws on the render thread just before the frame is drawn. A new
// picture asks the render thread for a frame of the scene as it stands: were it an item update,
// the UI thread would sync the scene and wait for the frame in progress, which with a software
// renderer can take longer than a frame.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <atomic>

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
    Q_INVOKABLE int framesShown() const { return m_framesShown; }

signals:
    void textureIdChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    qint64 m_textureId = -1;
    std::atomic<int> m_framesShown = 0;
};

} // namespace stelo

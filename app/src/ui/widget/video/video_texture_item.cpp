#include "ui/widget/video/video_texture_item.h"

#include "ui/widget/video/texture_frames.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>
#include <QtQuick/qsgtexture_platform.h>

#include <utility>

namespace stelo {

// Fetches the texture's current picture before each frame and fits it into the item. The picture's
// node joins the scene with the first picture: the renderer compares the materials of the nodes it
// batches, and an image node's material without a texture cannot be compared.
class VideoTextureNode : public QSGNode {
public:
    VideoTextureNode(QQuickWindow *window, std::shared_ptr<std::atomic<int>> framesShown)
        : m_window(window)
        , m_framesShown(std::move(framesShown))
        , m_background(window->createRectangleNode()) {
        setFlag(UsePreprocess);
        m_background->setColor(Qt::black);
        appendChildNode(m_background);
    }

    void setTarget(qint64 id, const QSizeF &size) {
        m_id = id;
        m_size = size;
        m_background->setRect(QRectF(QPointF(0, 0), size));
        fit();
    }

    void preprocess() override {
        const std::shared_ptr<engine::TextureRegistry> &registry = TextureFrames::instance().registry();
        m_window->beginExternalCommands();
        const uintptr_t context = TextureFrames::currentContext();
        const std::optional<SteloGlFrame> frame =
            registry->frame(m_id, &TextureFrames::getProcAddress, context);
        registry->releaseRemoved(&TextureFrames::getProcAddress, context);
        m_window->endExternalCommands();
        if (!frame) {
            // No picture now (the item that plays has none yet, or cannot be played): the one
            // shown before belongs to something else.
            dropPicture();
            return;
        }
        const QSize size(static_cast<int>(frame->width), static_cast<int>(frame->height));
        if (frame->texture != m_name || size != m_pictureSize) {
            m_name = frame->texture;
            m_pictureSize = size;
            picture()->setTexture(QNativeInterface::QSGOpenGLTexture::fromNative(m_name, m_window, size));
            fit();
        }
        if (frame->serial != m_serial) {
            m_serial = frame->serial;
            ++*m_framesShown;
            if (m_picture != nullptr) {
                m_picture->markDirty(DirtyMaterial);
            }
        }
    }

private:
    QSGImageNode *picture() {
        if (m_picture == nullptr) {
            m_picture = m_window->createImageNode();
            m_picture->setFiltering(QSGTexture::Linear);
            m_picture->setOwnsTexture(true);
            appendChildNode(m_picture);
        }
        return m_picture;
    }

    void dropPicture() {
        if (m_name == 0) {
            return;
        }
        m_name = 0;
        m_pictureSize = QSize();
        fit();
    }

    void fit() {
        if (m_picture == nullptr) {
            return;
        }
        if (m_pictureSize.isEmpty() || m_size.isEmpty()) {
            m_picture->setRect(QRectF());
            return;
        }
        const QSizeF fitted = QSizeF(m_pictureSize).scaled(m_size, Qt::KeepAspectRatio);
        m_picture->setRect(QRectF(
            QPointF((m_size.width() - fitted.width()) / 2, (m_size.height() - fitted.height()) / 2), fitted));
    }

    QQuickWindow *m_window;
    std::shared_ptr<std::atomic<int>> m_framesShown;
    QSGRectangleNode *m_background;
    QSGImageNode *m_picture = nullptr;
    qint64 m_id = -1;
    QSizeF m_size;
    uint32_t m_name = 0;
    QSize m_pictureSize;
    uint64_t m_serial = 0;
};

VideoTextureItem::VideoTextureItem(QQuickItem *parent)
    : QQuickItem(parent) {
    setFlag(ItemHasContents);
    connect(&TextureFrames::instance(), &TextureFrames::frameAvailable, this, [this](qint64 id) {
        // The node fetches the picture before each frame: the scene itself has not changed.
        if (id == m_textureId && window() != nullptr) {
            TextureFrames::repaint(window());
        }
    });
}

VideoTextureItem::~VideoTextureItem() {
    if (m_textureId > 0) {
        TextureFrames::instance().hide(m_textureId);
    }
}

void VideoTextureItem::setTextureId(qint64 id) {
    if (id == m_textureId) {
        return;
    }
    if (m_textureId > 0) {
        TextureFrames::instance().hide(m_textureId);
    }
    m_textureId = id;
    if (m_textureId > 0) {
        TextureFrames::instance().show(m_textureId);
    }
    update();
    emit textureIdChanged();
}

void VideoTextureItem::itemChange(ItemChange change, const ItemChangeData &value) {
    if (change == ItemSceneChange) {
        TextureFrames::instance().watch(value.window);
    }
    QQuickItem::itemChange(change, value);
}

QSGNode *VideoTextureItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) {
    auto *node = static_cast<VideoTextureNode *>(oldNode);
    if (node == nullptr) {
        node = new VideoTextureNode(window(), m_framesShown);
    }
    node->setTarget(m_textureId, size());
    return node;
}

} // namespace stelo

#pragma once

// The scene's side of plugin textures. Frame news from any thread comes to the UI thread here and
// goes to the video items that show the texture; a texture that no item shows (one just
// registered, or one removed) is still served once on a window's render thread, so the plugin can
// set up or let go of its drawing. When a window's scene graph (and its OpenGL context) ends, the
// textures drawn there let go of their drawing, so that another window can draw them.

#include "engine/texture_registry.h"

#include <QHash>
#include <QObject>

#include <memory>

class QQuickWindow;

namespace stelo {

class TextureFrames : public QObject {
    Q_OBJECT

public:
    // The frames of the process's host textures.
    static TextureFrames &instance();

    explicit TextureFrames(std::shared_ptr<engine::TextureRegistry> registry);
    ~TextureFrames() override;

    const std::shared_ptr<engine::TextureRegistry> &registry() const { return m_registry; }
    // The current context's functions; for use on a render thread.
    static void *getProcAddress(const char *name);
    // The current context's name for the registry; for use on a render thread.
    static uintptr_t currentContext();
    // UI thread: tells the registry when the window's context ends.
    void watch(QQuickWindow *window);

    void show(qint64 id);
    void hide(qint64 id);
    // UI thread: the window draws a frame of its scene as it stands, asked for on its render
    // thread, so the UI thread does not wait for a frame in progress there as a sync would make it.
    static void repaint(QQuickWindow *window);

signals:
    void frameAvailable(qint64 id);
    // A window's context ended (emitted on its render thread): the textures drawn there have let
    // go of their drawing until another context sets them up.
    void contextEnded();

private:
    void onFrameNeeded(qint64 id);
    static void serve(QQuickWindow *window, const std::shared_ptr<engine::TextureRegistry> &registry,
                      qint64 id);

    std::shared_ptr<engine::TextureRegistry> m_registry;
    QHash<qint64, int> m_showCount;
};

} // namespace stelo

#include "ui/widget/video/texture_frames.h"

#include "engine_bridge/host_services.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>
#include <QRunnable>

namespace stelo {

TextureFrames &TextureFrames::instance() {
    static auto *frames = new TextureFrames(hostTextures());
    return *frames;
}

TextureFrames::TextureFrames(std::shared_ptr<engine::TextureRegistry> registry)
    : m_registry(std::move(registry)) {
    QPointer<TextureFrames> self(this);
    m_registry->setFrameListener([self](int64_t id) {
        QMetaObject::invokeMethod(
            qApp,
            [self, id] {
                if (self) {
                    self->onFrameNeeded(id);
                }
            },
            Qt::QueuedConnection);
    });
}

TextureFrames::~TextureFrames() {
    m_registry->setFrameListener(nullptr);
}

void *TextureFrames::getProcAddress(const char *name) {
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context != nullptr ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

uintptr_t TextureFrames::currentContext() {
    return reinterpret_cast<uintptr_t>(QOpenGLContext::currentContext());
}

void TextureFrames::watch(QQuickWindow *window) {
    static const char *const kWatched = "steloTextureFramesWatched";
    if (window == nullptr || window->property(kWatched).toBool()) {
        return;
    }
    window->setProperty(kWatched, true);
    // Emitted on the render thread with the ending context current.
    connect(
        window, &QQuickWindow::sceneGraphInvalidated, window,
        [this] {
            m_registry->contextEnding(&TextureFrames::getProcAddress, currentContext());
            emit contextEnded();
        },
        Qt::DirectConnection);
}

void TextureFrames::show(qint64 id) {
    ++m_showCount[id];
}

void TextureFrames::hide(qint64 id) {
    if (--m_showCount[id] <= 0) {
        m_showCount.remove(id);
    }
}

void TextureFrames::repaint(QQuickWindow *window) {
    // A job runs only while the window is its render thread's window.
    window->scheduleRenderJob(QRunnable::create([window] { window->update(); }), QQuickWindow::NoStage);
}

void TextureFrames::onFrameNeeded(qint64 id) {
    if (m_showCount.contains(id)) {
        emit frameAvailable(id);
        return;
    }
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick != nullptr && quick->isExposed()) {
            serve(quick, m_registry, id);
            return;
        }
    }
}

void TextureFrames::serve(QQuickWindow *window, const std::shared_ptr<engine::TextureRegistry> &registry,
                          qint64 id) {
    instance().watch(window);
    QPointer<QQuickWindow> target(window);
    window->scheduleRenderJob(QRunnable::create([target, registry, id] {
                                  if (!target) {
                                      return;
                                  }
                                  target->beginExternalCommands();
                                  registry->frame(id, &TextureFrames::getProcAddress, currentContext());
                                  registry->releaseRemoved(&TextureFrames::getProcAddress, currentContext());
                                  target->endExternalCommands();
                              }),
                              QQuickWindow::BeforeRenderingStage);
    repaint(window);
}

} // namespace stelo

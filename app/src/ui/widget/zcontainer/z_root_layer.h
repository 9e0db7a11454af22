#pragma once

// The layer a z-root paints into: its flags, size and the part of it the content holds, kept up to
// date in place, and the engine layer it last put into the scene, handed back on the next frame so
// that it is reused.

#include <QRectF>

class QSGTexture;

namespace stelo {

class SceneBuilder;
class ZRootEngineLayer;

struct ZRootLayer {
    bool enableZ = false;
    bool translateRightEye = true;
    QSizeF size;
    QRectF part;
    ZRootEngineLayer *engineLayer = nullptr;

    // Pushes the z-root with its content; without content nothing is pushed and the engine layer is
    // forgotten. Returns the engine layer in the scene, or null.
    ZRootEngineLayer *addToScene(SceneBuilder &builder, QSGTexture *content);
};

} // namespace stelo

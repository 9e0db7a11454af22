#include "z_root_layer.h"

#include "scene_builder.h"

namespace stelo {

ZRootEngineLayer *ZRootLayer::addToScene(SceneBuilder &builder, QSGTexture *content) {
    if (content == nullptr) {
        engineLayer = nullptr;
        return nullptr;
    }
    engineLayer = builder.pushZRoot(enableZ, translateRightEye, size.width(), part, engineLayer);
    builder.addTexture(content);
    builder.pop();
    return engineLayer;
}

} // namespace stelo

#pragma once

// The video filter's uniforms for one video in a view of a x b logical pixels: where the frame (or
// one eye of a side-by-side frame) lies in the view. The arithmetic is done in exactly this order,
// because the texts on the wire depend on every rounding step.

#include "utils/struct/windows_3d_media.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace stelo {

// Uniform name and its double text, in the order scaleX, scaleY, edgeX, translateX, translateY.
using UniformMap = QList<std::pair<QString, QString>>;

class Windows3DMediaShader {
public:
    explicit Windows3DMediaShader(const Windows3DMedia &media)
        : m_media(media) {}

    // The filter's shader text, the same for every video; none until the store has read it.
    std::optional<QString> fragment() const;
    // Fits the whole picture (the left eye of a 3D video) into the view, keeping its shape.
    UniformMap calc2dUniform(double viewWidth, double viewHeight) const;
    // Fits the whole side-by-side frame to the view's width, for 3D viewing.
    UniformMap calc3dUniform(double viewWidth, double viewHeight) const;

private:
    Windows3DMedia m_media;
};

} // namespace stelo

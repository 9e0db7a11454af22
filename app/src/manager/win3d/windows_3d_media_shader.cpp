#include "manager/win3d/windows_3d_media_shader.h"

#include "manager/win3d/windows_video_shader_repo.h"
#include "utils/text/double_text.h"

namespace stelo {
namespace {

UniformMap uniforms(double scaleX, double scaleY, const QString &edgeX, double translateX,
                    double translateY) {
    return {{QStringLiteral("scaleX"), doubleText(scaleX)},
            {QStringLiteral("scaleY"), doubleText(scaleY)},
            {QStringLiteral("edgeX"), edgeX},
            {QStringLiteral("translateX"), doubleText(translateX)},
            {QStringLiteral("translateY"), doubleText(translateY)}};
}

} // namespace

std::optional<QString> Windows3DMediaShader::fragment() const {
    return WindowsVideoShaderRepo::getInstance().getShaderContent();
}

UniformMap Windows3DMediaShader::calc2dUniform(double a, double b) const {
    if (!m_media.videoWidth || !m_media.videoHeight) {
        return {};
    }
    const bool is3D = m_media.is3D == true;
    double w = static_cast<double>(*m_media.videoWidth);
    const auto h = static_cast<double>(*m_media.videoHeight);
    if (is3D && m_media.spliceType == Win3dMediaSplice::full) {
        w = w / 2;
    }
    const double r = w / h;
    double e = 0;
    double f = 0;
    if (r > a / b) {
        e = a;
        f = a / r;
    } else {
        f = b;
        e = b * r;
    }
    return uniforms(a / e, b / f, doubleText(is3D ? 0.5 : 1.0), ((e / a - 1) / 2) * (a / e),
                    ((f / b - 1) / 2) * (b / f));
}

UniformMap Windows3DMediaShader::calc3dUniform(double a, double b) const {
    if (!m_media.videoWidth || !m_media.videoHeight) {
        return {};
    }
    double w = static_cast<double>(*m_media.videoWidth);
    const auto h = static_cast<double>(*m_media.videoHeight);
    if (m_media.spliceType == Win3dMediaSplice::full) {
        w = w / 2;
    }
    const double r = w / h;
    const double f = a / r;
    return uniforms(a / a, b / f, QStringLiteral("1.0"), ((a / a - 1) / 2) * (a / a),
                    ((f / b - 1) / 2) * (b / f));
}

} // namespace stelo

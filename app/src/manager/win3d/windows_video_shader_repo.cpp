#include "manager/win3d/windows_video_shader_repo.h"

#include <QFile>

#include <stdexcept>

namespace stelo {
namespace {

QString assetOf(WindowsVideoType type) {
    switch (type) {
    case WindowsVideoType::common:
        return QStringLiteral(":/assets/data/shader/common.glsl");
    case WindowsVideoType::vr:
        return QStringLiteral(":/assets/data/shader/un360_3d.glsl");
    }
    return {};
}

// The assets are compiled into the executable: reading one is a copy out of memory.
QString readAsset(WindowsVideoType type) {
    QFile file(assetOf(type));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("no shader asset " + assetOf(type).toStdString());
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

WindowsVideoShaderRepo &WindowsVideoShaderRepo::getInstance() {
    static auto *instance = new WindowsVideoShaderRepo();
    return *instance;
}

std::optional<QString> WindowsVideoShaderRepo::getShaderContent() const {
    const auto it = m_shaders.find(WindowsVideoType::common);
    return it != m_shaders.end() ? std::optional<QString>(it->second) : std::nullopt;
}

QCoro::Task<> WindowsVideoShaderRepo::initInternal() {
    for (WindowsVideoType type : {WindowsVideoType::common, WindowsVideoType::vr}) {
        m_shaders[type] = readAsset(type);
    }
    co_return;
}

} // namespace stelo

#include "support/video_host.h"

#include "manager/win3d/windows_video_shader_repo.h"
#include "utils/media/player_binding.h"

#include "support/await.h"

#include <QFile>

namespace stelo::test {

VideoHost &VideoHost::instance() {
    static auto *host = new VideoHost();
    return *host;
}

VideoHost::VideoHost() {
    m_linked = QFile::link(QStringLiteral(STELO_BINARY_DIR "/bin/video_output_plugin.so"),
                           m_folder.filePath(QStringLiteral("video_output_plugin.so")));
    m_runner = new HostRunner(m_folder.path());
    initPlayerBinding();
    await(WindowsVideoShaderRepo::getInstance().init());
}

QString VideoHost::error() const {
    if (!m_linked) {
        return QStringLiteral("the built video-output plugin is missing");
    }
    for (const auto &[name, load] : m_runner->loads()) {
        if (name.contains(QStringLiteral("video_output")) &&
            load.result != engine::PluginLoadResult::Loaded) {
            return name + QStringLiteral(": ") + QString::fromStdString(load.detail);
        }
    }
    return {};
}

} // namespace stelo::test

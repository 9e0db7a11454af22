#pragma once

// The process's plugin host with the built video-output plugin loaded, as the application has it,
// with the player binding set up and the shaders read: made on first use and kept for the whole
// test run. Its folder also takes the clips a test makes.

#include "engine_bridge/host_runner.h"

#include <QString>
#include <QTemporaryDir>

namespace stelo::test {

class VideoHost {
public:
    static VideoHost &instance();

    // Empty when the plugin loaded, else what went wrong.
    QString error() const;
    QString folder() const { return m_folder.path(); }

private:
    VideoHost();

    QTemporaryDir m_folder;
    bool m_linked = false;
    HostRunner *m_runner = nullptr;
};

} // namespace stelo::test

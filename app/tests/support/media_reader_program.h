#pragma once

// The reader program the video library runs, as this build made it.

#include <QString>

namespace stelo::test {

inline QString mediaReaderProgram() {
    return QStringLiteral(STELO_BINARY_DIR "/bin/stelo_media_reader");
}

} // namespace stelo::test

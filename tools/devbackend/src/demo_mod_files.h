#pragma once

// The demo's mod packages and quality configuration files, as object storage serves them:
// "/mods/<name>.zip" from the archives zipped at build time, "/configs/<name>" from the demo
// data. Names are plain file names; anything else is not found.

#include <QHttpServer>

namespace stelo::devbackend {

void serveDemoModFiles(QHttpServer &server);

} // namespace stelo::devbackend

#pragma once

// The demo's game artwork, drawn at build time: the custom pictures the app info names, as object
// storage serves them ("/storage/pictures/<name>.png"), and Steam's image-store pictures of the
// demo's Steam games ("/image-store/steam/apps/<id>/<name>.jpg"), which the application asks for
// when Steam has not cached them. Names are plain file names; anything else is not found.

#include <QHttpServer>

namespace stelo::devbackend {

void serveDemoPictures(QHttpServer &server);

} // namespace stelo::devbackend

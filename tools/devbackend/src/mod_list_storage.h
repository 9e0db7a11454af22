#pragma once

// The object storage of the mod lists: GET /storage/modlist/<file> answers a list of the demo
// data set (demo/storage/modlist, compiled in) with "{base}" replaced by the backend's own
// address, so that the archive and configuration addresses in it point back at the backend.
// stelo_mod_list.json is the current format (also served as the beta list), stelo_mod_list_v1.json
// the older one.

#include <QHttpServer>
#include <QString>

#include <functional>

namespace stelo::devbackend {

class ModListStorage {
public:
    // Adds the route; origin gives the backend's address at request time.
    static void serve(QHttpServer &server, std::function<QString()> origin);
};

} // namespace stelo::devbackend

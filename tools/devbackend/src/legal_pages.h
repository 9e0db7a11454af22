#pragma once

// The legal pages the application opens from its welcome dialog and its about box: short demo
// texts of the user agreement and the privacy policy, served at the paths of the addresses every
// brand and region of the build opens (the maker's content host by edition folder, the OEM's site
// by page name), so that a user can read what the dialog asks to accept.

#include <QHttpServer>

namespace stelo::devbackend {

void serveLegalPages(QHttpServer &server);

} // namespace stelo::devbackend

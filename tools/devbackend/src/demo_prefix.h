#pragma once

// The demo's Windows prefix, written from the files under demo/prefix (compiled in): the
// registry of a Steam install, its two libraries with their manifests, install folders and
// cached artwork. Drive D: is the prefix's drive_d folder, linked from dosdevices as a prefix
// links its other drives.

#include <QString>

namespace stelo::devbackend {

class DemoPrefix {
public:
    // Writes every file of the demo prefix into root (creating it), replacing files of the same
    // name and leaving any other file alone. Throws std::runtime_error when a file or the drive
    // link cannot be written.
    static void write(const QString &root);
};

} // namespace stelo::devbackend

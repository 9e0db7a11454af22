#pragma once

// The demo's Windows prefix, written from the files under demo/prefix (compiled in): the
// registry of a Steam install, its two libraries with their manifests, install folders and
// cached artwork; an Epic Games install with its installation list, manifests and two games; a
// Vortia install with a game in its Skiff registry and one named by the roaming game list. Drive
// D: is the prefix's drive_d folder, linked from dosdevices as a prefix links its other drives.

#include <QString>

namespace stelo::devbackend {

class DemoPrefix {
public:
    // Writes every file of the demo prefix into root (creating it), replacing files of the same
    // name and leaving any other file alone. Throws std::runtime_error when a file or the drive
    // link cannot be written.
    static void write(const QString &root);
    // Writes the Vortia game list into the application-support folder, which depends on the
    // prefix user and the edition. Throws std::runtime_error when it cannot be written.
    static void writeGameList(const QString &supportDir);
};

} // namespace stelo::devbackend

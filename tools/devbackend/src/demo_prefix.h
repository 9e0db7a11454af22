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
    // Writes the files and drive links of the demo prefix that root (created when missing) does
    // not have yet, names compared as Windows compares them. A file already there stays as it
    // is, whoever wrote it: once Wine has set the prefix up, its registry files are its own
    // (they hold the demo's keys, which Wine took over from ours), and the user's changes to the
    // demo prefix last from one run to the next. Throws std::runtime_error when a file or the
    // drive link cannot be written.
    static void write(const QString &root);
    // Writes the Vortia game list into the application-support folder, which depends on the
    // prefix user and the edition, unless a list is there. Throws std::runtime_error when it
    // cannot be written.
    static void writeGameList(const QString &supportDir);
};

} // namespace stelo::devbackend

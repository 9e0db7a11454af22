#pragma once

// A Windows prefix under real Wine for one test: the temporary prefix made into a working one
// by wineboot, with a home folder of its own (Wine links the prefix's user folders to the home
// folder's), Wine's messages off and no Mono or Gecko prompt. The Windows programs the tests run
// are built by the MinGW compiler. Wine's server for the prefix is stopped when it goes.

#include "support/temp_prefix.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace stelo::test {

class WinePrefix {
public:
    // Sets the prefix's Wine environment; nothing runs yet.
    explicit WinePrefix(TempPrefix &prefix);
    WinePrefix(const WinePrefix &) = delete;
    WinePrefix &operator=(const WinePrefix &) = delete;
    ~WinePrefix();

    // False when no wine program is found: the test skips.
    bool available() const { return m_wine.has_value(); }
    static const char *skipReason();

    // wineboot -i: about half a minute on a fresh prefix.
    bool boot();
    // wine <args> in the prefix, true when it ended with 0 within the limit.
    bool run(std::vector<std::string> args, std::chrono::seconds limit);
    // Waits until the prefix's Wine server has ended, which is when Wine's registry files on disk
    // hold what its programs wrote.
    bool waitForServerEnd();
    // Imports registry keys in the text form of .reg files.
    bool importRegistry(const QByteArray &keys);
    // Copies a built test program (EpicGamesLauncher.exe, Game.exe) to a path inside drive C:.
    bool copyProgram(const QString &name, const QString &pathInDriveC);

private:
    TempPrefix &m_prefix;
    std::optional<std::string> m_wine;
};

} // namespace stelo::test

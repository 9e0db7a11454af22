#pragma once

// An X server of the test's own (Xvfb, its number chosen by the server) with a window manager
// on it (openbox, Debian's package, with a configuration of the test's own: Alt+F4 closes, no
// animations), for tests of what a desktop does to the application's window: a close request,
// minimise and restore, a second start of the application. It ends with the object.

#include "support/owned_process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace stelo::test {

class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    // ":<number>"; empty when the server or the window manager did not start.
    QString name() const { return m_name; }
    // What went wrong when the name is empty.
    QString error() const { return m_error; }
    // This process's environment with the display in DISPLAY, for a program to run on it.
    QProcessEnvironment environment() const;

private:
    bool startServer();
    bool startWindowManager();

    QTemporaryDir m_folder;
    OwnedProcess m_server;
    OwnedProcess m_windowManager;
    QString m_name;
    QString m_error;
};

} // namespace stelo::test

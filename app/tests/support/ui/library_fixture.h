#pragma once

// What the QML tests of the game library need, as the context property LibraryFixture: the fake
// library in place of the application's managers, launcher installs in the real local-games
// store (where the panels look up an install's folder), a loopback server that answers 404 or serves
// a picture held back until the test lets it go, icon files, and the frame times of a window.

#include "support/range_file_server.h"
#include "support/ui/fake_game_library.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QVariantMap>

namespace stelo::test {

class LibraryFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *library READ library CONSTANT)

public:
    // Installs the fake library as the pages' source.
    explicit LibraryFixture(QObject *parent = nullptr);
    ~LibraryFixture() override;

    QObject *library() { return &m_library; }

    // Stores a selected Steam install of the appId at the folder, as a launcher scan would.
    Q_INVOKABLE void storeInstalledApp(const QString &appId, const QString &installPath);
    // Removes every launcher install again.
    Q_INVOKABLE void clearInstalledApps();
    // An address on the loopback server that answers 404, and how many requests it answered.
    Q_INVOKABLE QString missingPictureUrl(const QString &name) const;
    Q_INVOKABLE int serverRequests() const;
    // An address on the loopback server of a 200 x 300 PNG of one colour.
    Q_INVOKABLE QString pictureUrl(const QString &name, const QColor &colour);
    // The same picture, whose every request gets all but its last byte until releasePictures():
    // the picture is still loading while the test lets frames be drawn, whichever request the
    // picture reader keeps.
    Q_INVOKABLE QString heldPictureUrl(const QString &name, const QColor &colour);
    // How many requests the loopback server answered for the name.
    Q_INVOKABLE int serverRequestsFor(const QString &name) const;
    Q_INVOKABLE void releasePictures() { m_server.release(); }
    // The path of a 256 x 256 PNG icon of one colour, in a folder the fixture removes.
    Q_INVOKABLE QString iconFile(const QColor &colour);
    // Records the time between the window's frames from now on.
    Q_INVOKABLE void startFrameTimes(QQuickWindow *window);
    // frames, meanMs and maxMs of the frames since startFrameTimes.
    Q_INVOKABLE QVariantMap frameTimes() const;

private:
    FakeGameLibrary m_library;
    RangeFileServer m_server;
    QTemporaryDir m_icons;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    QElapsedTimer m_clock;
    QList<qint64> m_frameNs;
    qint64 m_lastNs = -1;
};

} // namespace stelo::test

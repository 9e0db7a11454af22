#pragma once

// The application's routes. Top level: "/lite" (the lite shell), "/video_player" (the full-screen
// player, "?index=<n>" and a play list as the navigation's extra value) and the full edition's
// shell, whose branches keep their own location while another branch is shown.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace stelo {

// The tabs of the full edition's main page, in order; each is a branch "/<name>" of the shell.
enum class FullPageTab { game, video3d, videoOrvex, model3d, modelViewer };

class SteloRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router is built by SteloRouterConfig")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(Page page READ page NOTIFY locationChanged)
    Q_PROPERTY(int branchIndex READ branchIndex NOTIFY locationChanged)
    Q_PROPERTY(QStringList branchPaths READ branchPaths CONSTANT)
    Q_PROPERTY(int videoIndex READ videoIndex NOTIFY locationChanged)
    Q_PROPERTY(QVariantList playList READ playList NOTIFY locationChanged)
    Q_PROPERTY(QString error READ error NOTIFY locationChanged)

public:
    enum class Page { Shell, Lite, VideoPlayer, Error };
    Q_ENUM(Page)

    explicit SteloRouter(QObject *parent = nullptr);

    // "/" and the name of the first tab.
    static QString initialLocation();

    // Shows the page of a location; false (and the error page) when no route matches or the
    // location's parameters are invalid.
    Q_INVOKABLE bool go(const QString &location, const QVariant &extra = {});
    // Shows a branch of the shell at the location it had when it was left.
    Q_INVOKABLE void goBranch(int index);

    QString location() const { return m_location; }
    Page page() const { return m_page; }
    int branchIndex() const { return m_branchIndex; }
    QStringList branchPaths() const;
    int videoIndex() const { return m_videoIndex; }
    QVariantList playList() const { return m_playList; }
    QString error() const { return m_error; }

signals:
    void locationChanged();

private:
    bool fail(const QString &location, const QString &error);
    int branchOf(const QString &path) const;

    QString m_location;
    Page m_page = Page::Shell;
    int m_branchIndex = 0;
    QStringList m_branchLocations;
    int m_videoIndex = 0;
    QVariantList m_playList;
    QString m_error;
};

class SteloRouterConfig {
public:
    // Built on the first call; the same router afterwards.
    static SteloRouter *getConfig();
};

} // namespace stelo

#pragma once

// The application's router. Top level: the full edition's shell, "/lite" (the lite shell) and
// "/video_player" ("?index=<n>", the play list as the navigation's extra value), which lies above
// the shell and covers the whole window. The shell has one branch per tab of the main page; each
// branch keeps its own stack of locations while another branch is shown.
//
// QML mirrors the stacks: RoutedContent follows the top level, one BranchNavigator per branch
// follows its stack, through the signals below.

#include "ui/router_config/route_match.h"
#include "ui/router_config/stelo_route_observer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace stelo {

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
    Q_PROPERTY(stelo::SteloRouteObserver *observer READ observer CONSTANT)

public:
    enum class Page { Shell, Lite, VideoPlayer, Error };
    Q_ENUM(Page)

    // One page of the top level.
    struct Entry {
        Page page = Page::Shell;
        QString location;
        QVariantList playList;
        int videoIndex = 0;
        QString error;
    };

    explicit SteloRouter(QObject *parent = nullptr);

    // "/" and the name of the first tab.
    static QString initialLocation();

    // Shows the location in place of everything shown now; a shell location leaves the other
    // branches' stacks as they are. False (and the error page) when no route matches.
    Q_INVOKABLE bool go(const QString &location, const QVariant &extra = {});
    // Puts the location's page on top: a shell location on its branch's stack (switching to that
    // branch), a top-level one above the shell.
    Q_INVOKABLE bool push(const QString &location, const QVariant &extra = {});
    // Takes the topmost page away: the top-level page above the shell, else the current branch's
    // top page. The last page of a branch stays.
    Q_INVOKABLE void pop();
    // Shows a branch as it was when it was left (its first route the first time).
    Q_INVOKABLE void goBranch(int index);
    Q_INVOKABLE QStringList branchStack(int index) const;
    // The top level, bottom first: page, location, playList, videoIndex, error.
    Q_INVOKABLE QVariantList rootEntries() const;
    // The parsed location for the page builders: path, branch, gameId, appId, platform, videoIndex.
    Q_INVOKABLE QVariantMap match(const QString &location) const;
    Q_INVOKABLE static QString gameDetailLocation(const QString &gameId, const QString &appId,
                                                  const QString &platform);
    Q_INVOKABLE static QString videoPlayerLocation(int index);

    QString location() const;
    Page page() const { return m_root.last().page; }
    int branchIndex() const { return m_branchIndex; }
    QStringList branchPaths() const { return RouteParser::branchPaths(); }
    int videoIndex() const { return m_root.last().videoIndex; }
    QVariantList playList() const { return m_root.last().playList; }
    QString error() const { return m_root.last().error; }
    int rootDepth() const { return static_cast<int>(m_root.size()); }
    SteloRouteObserver *observer() const { return m_observer; }

signals:
    void locationChanged();
    // The top level: a page added above, the top page removed, or everything replaced.
    void rootPushed();
    void rootPopped();
    void rootReset();
    // A branch's stack: a location added, the top removed, or the whole stack replaced.
    void branchPushed(int branch, const QString &location);
    void branchPopped(int branch);
    void branchReset(int branch);

private:
    Entry entryFor(const RouteMatch &match, const QString &location, const QVariant &extra) const;
    bool showError(const RouteMatch &match, const QString &location);
    // The stack a shell location stands on: its branch's first route below a child route.
    QStringList stackFor(const RouteMatch &match, const QString &location) const;

    QList<Entry> m_root;
    QList<QStringList> m_branchStacks;
    int m_branchIndex = 0;
    SteloRouteObserver *m_observer;
};

class SteloRouterConfig {
public:
    // Built on the first call; the same router afterwards.
    static SteloRouter *getConfig();
};

} // namespace stelo

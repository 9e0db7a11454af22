#pragma once

// What a game card shows of a GameVO: where its cover comes from, whether it is greyed, the 3D
// label and the launcher badge. Kept out of QML so that every rule is testable.

#include "manager/mod/state/game_vo.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class GameCardInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor boxColor READ boxColor CONSTANT)

public:
    enum CoverKind {
        localFile,
        network,
        icon,
        placeholder,
        LocalFile = localFile,
        Network = network,
        Icon = icon,
        Placeholder = placeholder
    };
    Q_ENUM(CoverKind)

    explicit GameCardInfo(QObject *parent = nullptr);

    // The cover box's colour, which shows where the cover is transparent or not yet loaded.
    static QColor boxColor() { return {0x2A, 0x2A, 0x2E}; }

    // A cover path on a drive or the host is a local file; any other cover is an address; without
    // a cover the icon is composed; else the placeholder. The record names an icon only when the
    // scan found or wrote its file; one gone since then fails to load and the card shows the
    // placeholder (no file is looked at here: this runs on the UI thread for every card).
    Q_INVOKABLE static stelo::GameCardInfo::CoverKind coverKind(const stelo::GameVO &game);
    // The picture of the cover kind: the address as given; a local cover or the cover composed from
    // the icon from the cover provider, rounded and, for a game that is not installed, grey.
    Q_INVOKABLE static QUrl coverSource(const stelo::GameVO &game);
    // The placeholder in the same way.
    Q_INVOKABLE static QUrl placeholderSource(const stelo::GameVO &game);
    // A game that is not installed shows its cover in grey.
    Q_INVOKABLE static bool grey(const stelo::GameVO &game);
    // A present mod, or a native 3D game that is installed.
    Q_INVOKABLE static bool label3D(const stelo::GameVO &game);
    // The launcher badge's asset path, empty for an unknown launcher.
    Q_INVOKABLE static QString platformBadge(const stelo::GameVO &game);
    // The detail route of the game.
    Q_INVOKABLE static QString detailLocation(const stelo::GameVO &game);
};

} // namespace stelo

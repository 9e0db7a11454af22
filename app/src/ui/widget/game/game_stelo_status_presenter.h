#pragma once

// What the launch and install area of one game shows, decided from its view record alone so the
// case tables can be checked without a window. Texts are catalogue keys; the view looks them up
// in S.

#include "manager/gaming/game_start.h"
#include "manager/mod/mod_result_enum.h"
#include "manager/mod/state/game_vo.h"

#include <QObject>
#include <QString>

namespace stelo {

struct GameStatusView {
    Q_GADGET
    Q_PROPERTY(QString layout MEMBER layout CONSTANT)
    Q_PROPERTY(QString statusKey MEMBER statusKey CONSTANT)
    Q_PROPERTY(bool redDot MEMBER redDot CONSTANT)
    Q_PROPERTY(bool launchEnabled MEMBER launchEnabled CONSTANT)
    Q_PROPERTY(bool launchBesideInstall MEMBER launchBesideInstall CONSTANT)
    Q_PROPERTY(bool preferMenu MEMBER preferMenu CONSTANT)
    Q_PROPERTY(bool prefer3D MEMBER prefer3D CONSTANT)

public:
    bool operator==(const GameStatusView &) const = default;

    // "unsupported" (status box with Launch), "launch" (Launch alone), "notInstalled",
    // "install", "downloading" or "normal".
    QString layout;
    // The status text of the unsupported and normal layouts.
    QString statusKey;
    bool redDot = false;
    bool launchEnabled = true;
    // The install layout offers Launch before the install button (a 2D start without the mod).
    bool launchBesideInstall = false;
    // The run-mode menu of the normal layout.
    bool preferMenu = false;
    // The run mode the menu marks.
    bool prefer3D = false;
};

class GameSteloStatusPresenter {
public:
    // fullEdition: the edition offers the run-mode choice and the 2D start.
    static GameStatusView present(const GameVO &game, bool fullEdition);
    // The toast of an install that ended with result, or "" for none.
    static QString installFailureKey(ModResultEnum result);
    // The toast of a start: a game whose mod files could not go in started without its mod.
    static QString startFailureKey(const GameStart &start);
};

} // namespace stelo

Q_DECLARE_METATYPE(stelo::GameStatusView)

#pragma once

// What the basic information panel and the uninstall action of one game show. The installed
// game is looked up by the caller and handed in, so the rules stay free of the repositories.

#include "manager/mod/state/game_vo.h"
#include "utils/struct/local_app.h"

#include <QObject>
#include <QString>

namespace stelo {

struct GameBasicInfoView {
    Q_GADGET
    Q_PROPERTY(bool installed MEMBER installed CONSTANT)
    Q_PROPERTY(QString channel MEMBER channel CONSTANT)
    Q_PROPERTY(QString installPath MEMBER installPath CONSTANT)
    Q_PROPERTY(QString storeIcon MEMBER storeIcon CONSTANT)
    Q_PROPERTY(bool storeGlow MEMBER storeGlow CONSTANT)

public:
    bool operator==(const GameBasicInfoView &) const = default;

    bool installed = false;
    // The launcher label and folder of the installed game; "" without one.
    QString channel;
    QString installPath;
    // The store link's picture under images/; "" for an unknown platform (no link).
    QString storeIcon;
    // Steam's picture glows while pointed at; the others take the hover highlight.
    bool storeGlow = false;
};

class GameBasicInfoPresenter {
public:
    // installedApp: the selected LocalApp of the game's appId, or null.
    static GameBasicInfoView present(const GameVO &game, const LocalApp *installedApp);
    // The uninstall action is offered from the installed component onwards.
    static bool canUninstall(SteloState state);
};

} // namespace stelo

Q_DECLARE_METATYPE(stelo::GameBasicInfoView)

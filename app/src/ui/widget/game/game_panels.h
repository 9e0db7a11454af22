#pragma once

// The game panels' bridge for QML: the presenters' views of a GameVO and the links the panels
// open. Tutorial links come from the downloaded mod list, so only http and https addresses are
// opened.

#include "ui/widget/game/game_basic_info_presenter.h"
#include "ui/widget/game/game_stelo_info_presenter.h"
#include "ui/widget/game/game_stelo_status_presenter.h"

#include <QCoroQmlTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class GamePanels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit GamePanels(QObject *parent = nullptr);

    Q_INVOKABLE static stelo::GameStatusView status(const QVariant &game, bool fullEdition);
    Q_INVOKABLE static stelo::GameInfoView info(const QVariant &game);
    // Looks up the selected installed game of the game's appId.
    Q_INVOKABLE static stelo::GameBasicInfoView basicInfo(const QVariant &game);
    Q_INVOKABLE static bool canUninstall(const QVariant &game);
    // The toast of an install result name ("modDownloadFailed"), or "".
    Q_INVOKABLE static QString installFailureKey(const QVariant &resultName);
    // The banner picture: a local file for a path with a drive prefix, else the address; "" for
    // none.
    Q_INVOKABLE static QString bannerSource(const QVariant &game);

    // The game's guide page; withAddress: the log line names the address.
    Q_INVOKABLE static QCoro::QmlTask openTutorial(const QVariant &game, bool withAddress);
    Q_INVOKABLE static QCoro::QmlTask openStore(const QVariant &game);
};

} // namespace stelo

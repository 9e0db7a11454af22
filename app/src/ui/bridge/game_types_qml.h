#pragma once

// The game library's records and enums as QML sees them. A GameVO is a value type `gameVO`
// whose enum fields read as value names ("steloInstalled"); two of them are equal when all their
// fields are, so a page rebuilds a part only when the game it shows really changed. GameStates
// turns those names into positions and display texts; ModResult names the mod operations'
// results (also the `result` of a single-game update), which reach QML as numbers.

#include "manager/mod/mod_result_enum.h"
#include "manager/mod/state/game_vo.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace stelo {

struct GameVOForeign {
    Q_GADGET
    QML_FOREIGN(stelo::GameVO)
    QML_VALUE_TYPE(gameVO)
};

class ModResult : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ModResult only names the results")

public:
    enum Value {
        success = static_cast<int>(ModResultEnum::success),
        jsonLoadFailed = static_cast<int>(ModResultEnum::jsonLoadFailed),
        modDownloadFailed = static_cast<int>(ModResultEnum::modDownloadFailed),
        modInstallFailed = static_cast<int>(ModResultEnum::modInstallFailed),
        networkError = static_cast<int>(ModResultEnum::networkError),
        Success = success,
        JsonLoadFailed = jsonLoadFailed,
        ModDownloadFailed = modDownloadFailed,
        ModInstallFailed = modInstallFailed,
        NetworkError = networkError
    };
    Q_ENUM(Value)
};

class GameStates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit GameStates(QObject *parent = nullptr);

    // The position of a SteloState or ConfigState value name; -1 for an unknown name.
    Q_INVOKABLE static int steloStateIndex(const QString &name);
    Q_INVOKABLE static int configStateIndex(const QString &name);
    // The display texts (SteloStateExt/ConfigStateExt.stateName).
    Q_INVOKABLE static QString steloStateName(const QString &name);
    Q_INVOKABLE static QString configStateName(const QString &name);
    // 2 for a present mod, 1 installing, 0 no mod, -1 game not installed.
    Q_INVOKABLE static int stateRank(const stelo::GameVO &game);
};

} // namespace stelo

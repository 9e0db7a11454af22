#pragma once

// What the 3D settings panel of one game shows: the component state, the configuration chip,
// the state tip and which reinstall links are offered. Texts are catalogue keys, colours final.

#include "manager/mod/state/game_vo.h"

#include <QColor>
#include <QObject>
#include <QString>

namespace stelo {

struct GameInfoView {
    Q_GADGET
    Q_PROPERTY(QString layout MEMBER layout CONSTANT)
    Q_PROPERTY(QString modStateKey MEMBER modStateKey CONSTANT)
    Q_PROPERTY(QColor modStateColor MEMBER modStateColor CONSTANT)
    Q_PROPERTY(bool modStateLoading MEMBER modStateLoading CONSTANT)
    Q_PROPERTY(bool modStateIsUpdateLink MEMBER modStateIsUpdateLink CONSTANT)
    Q_PROPERTY(bool reinstallMod MEMBER reinstallMod CONSTANT)
    Q_PROPERTY(QString chipKey MEMBER chipKey CONSTANT)
    Q_PROPERTY(QColor chipColor MEMBER chipColor CONSTANT)
    Q_PROPERTY(QString chipIcon MEMBER chipIcon CONSTANT)
    Q_PROPERTY(bool chipIconTinted MEMBER chipIconTinted CONSTANT)
    Q_PROPERTY(bool chipIconBrand MEMBER chipIconBrand CONSTANT)
    Q_PROPERTY(bool chipClickable MEMBER chipClickable CONSTANT)
    Q_PROPERTY(bool stateTip MEMBER stateTip CONSTANT)
    Q_PROPERTY(QString tipTextKey MEMBER tipTextKey CONSTANT)
    Q_PROPERTY(QString tipLinkKey MEMBER tipLinkKey CONSTANT)
    Q_PROPERTY(bool reinstallConfig MEMBER reinstallConfig CONSTANT)

public:
    bool operator==(const GameInfoView &) const = default;

    // "none" (unsupported: empty panel), "mod3D", "origin3D" or "other" (a divider alone).
    QString layout;
    QString modStateKey;
    QColor modStateColor;
    bool modStateLoading = false;
    // The component state is the "Click to Update" link.
    bool modStateIsUpdateLink = false;
    bool reinstallMod = false;
    QString chipKey;
    QColor chipColor;
    // An image path under images/, or "".
    QString chipIcon;
    bool chipIconTinted = false;
    bool chipIconBrand = false;
    // The chip runs the configuration update.
    bool chipClickable = false;
    bool stateTip = false;
    // Either may be "".
    QString tipTextKey;
    QString tipLinkKey;
    bool reinstallConfig = false;
};

class GameSteloInfoPresenter {
public:
    static constexpr QRgb cyan = 0xFF00FFFF;
    static constexpr QRgb red = 0xFFE63812;
    static constexpr QRgb white60 = 0x99FFFFFF;

    static GameInfoView present(const GameVO &game);
    // The text of a configuration failure code, or "" for 0, none and unknown codes.
    static QString configErrorKey(std::optional<qint64> code);
};

} // namespace stelo

Q_DECLARE_METATYPE(stelo::GameInfoView)
